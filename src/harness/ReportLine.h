// The report-line grammar, written and read here only: TAB-separated
// columns, the candidate name first, the key (a pass/fail word or the total
// score) last.
//   validation line: name TAB alignment digit TAB "Passed" | "Failed"
//   benchmark line:  name TAB alignment digit TAB score 1 TAB score 2 TAB total
// A benchmark that failed writes FAILED_SCORE in all three score columns.
// Report files end every line with CR LF (TextLines.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// The score of each column of a failed benchmark.
inline constexpr std::string_view FAILED_SCORE = "9999";
inline constexpr std::string_view PASSED_VERDICT = "Passed";
inline constexpr std::string_view FAILED_VERDICT = "Failed";

// The 1-based position of the first Chr in Str; 0 when Str holds none.
int CharPos(char Chr, std::string_view Str);

// The text before the first TAB (empty for a line without TAB).
std::string_view FunctionNameOf(std::string_view Line);

// The text after the last TAB (the whole line for a line without TAB).
std::string_view KeyTextOf(std::string_view Line);

// The columns of a line, split at every TAB.
std::vector<std::string_view> ReportColumns(std::string_view Line);

// name TAB digit TAB PASSED_VERDICT or FAILED_VERDICT.
std::string ValidationReportLine(std::string_view Name, char AlignmentDigit, bool Passed);
// name TAB digit TAB "skipped: " and the reason a loaded candidate declined
// to run (no verdict: it is no validation line).
std::string SkippedValidationReportLine(std::string_view Name, char AlignmentDigit, std::string_view Reason);

// The three scores of a benchmark line.
struct TBenchmarkRun {
  double SubBench1;
  double SubBench2;
  double Total;
};

// name TAB digit TAB the three scores as whole numbers in the user's
// notation.
std::string BenchmarkReportLine(std::string_view Name, char AlignmentDigit, const TBenchmarkRun& Run,
                                char DecimalSeparator);
// name TAB digit TAB FAILED_SCORE three times.
std::string FailedBenchmarkReportLine(std::string_view Name, char AlignmentDigit);

// A benchmark line taken apart.
struct TBenchmarkLine {
  std::string Name;
  char AlignmentDigit;  // upper-case hexadecimal digit
  TBenchmarkRun Run;
  bool Failed;          // the failure line of a candidate that raised an error
};

// Nothing for any other line (a validation line, a header, an empty line).
std::optional<TBenchmarkLine> ParseBenchmarkLine(std::string_view Line, char DecimalSeparator);

// True for name TAB digit TAB "Passed" or "Failed".
bool IsValidationLine(std::string_view Line);

}  // namespace quarvel
