/*
 * Builds the TAB-separated report lines and takes them apart again. The writers pass their columns
 * through LineOf, so the name and the alignment digit come first in each line built here. The
 * readers cut a line at its TABs and judge it by column count and content, without repairing it.
 * The functions that return a string_view point into the caller's line, so that text must outlive
 * the result.
 */
#include "harness/ReportLine.h"

#include "sysinfo/TextFormat.h"

namespace quarvel {
namespace {

// The name, the digit and SCORE_COLUMNS scores; ParseBenchmarkLine reads the scores from index 2
// on and relies on this sum.
constexpr std::size_t BENCHMARK_COLUMNS = 5;
constexpr std::size_t VALIDATION_COLUMNS = 3;
constexpr std::size_t SCORE_COLUMNS = 3;
// Scores are integers written fixed-point with 9 digits and no decimals.
constexpr int SCORE_PRECISION = 9;
constexpr int SCORE_DECIMALS = 0;

// Accepts exactly one hexadecimal digit and returns it in upper case, so "c" and "C" both yield
// 'C'; an empty or longer column yields nothing.
std::optional<char> HexDigitOf(std::string_view column) {
  if (column.size() != 1) return std::nullopt;
  const char digit = column[0];
  if (digit >= '0' && digit <= '9') return digit;
  if (digit >= 'A' && digit <= 'F') return digit;
  if (digit >= 'a' && digit <= 'f') return static_cast<char>(digit - 'a' + 'A');
  return std::nullopt;
}

std::string LineOf(std::string_view name, char alignmentDigit, std::initializer_list<std::string_view> rest) {
  std::string line(name);
  line += '\t';
  line += alignmentDigit;
  for (const std::string_view column : rest) {
    line += '\t';
    line += column;
  }
  return line;
}

}  // namespace

int CharPos(char Chr, std::string_view Str) {
  const std::size_t found = Str.find(Chr);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

std::string_view FunctionNameOf(std::string_view Line) {
  const int tab = CharPos('\t', Line);
  // The 1-based position less one is the length of the name: with the TAB at position 3, two
  // characters are kept.
  return tab == 0 ? std::string_view() : Line.substr(0, static_cast<std::size_t>(tab - 1));
}

std::string_view KeyTextOf(std::string_view Line) {
  const std::size_t tab = Line.rfind('\t');
  return tab == std::string_view::npos ? Line : Line.substr(tab + 1);
}

std::vector<std::string_view> ReportColumns(std::string_view Line) {
  std::vector<std::string_view> columns;
  // The exit sits inside the loop because the text after the last TAB is a column too: an empty
  // line gives one empty column, and a trailing TAB adds an empty last one.
  for (std::size_t start = 0;;) {
    const std::size_t tab = Line.find('\t', start);
    columns.push_back(Line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return columns;
    start = tab + 1;
  }
}

std::string ValidationReportLine(std::string_view Name, char AlignmentDigit, bool Passed) {
  return LineOf(Name, AlignmentDigit, {Passed ? PASSED_VERDICT : FAILED_VERDICT});
}

std::string SkippedValidationReportLine(std::string_view Name, char AlignmentDigit, std::string_view Reason) {
  // The joined string is a temporary that lives until the whole return expression is done, so the
  // view of it in the list is still valid while LineOf copies it.
  return LineOf(Name, AlignmentDigit, {"skipped: " + std::string(Reason)});
}

std::string BenchmarkReportLine(std::string_view Name, char AlignmentDigit, const TBenchmarkRun& Run,
                                char DecimalSeparator) {
  auto score = [&](double value) { return FormatFixed(value, SCORE_PRECISION, SCORE_DECIMALS, DecimalSeparator); };
  return LineOf(Name, AlignmentDigit, {score(Run.SubBench1), score(Run.SubBench2), score(Run.Total)});
}

std::string FailedBenchmarkReportLine(std::string_view Name, char AlignmentDigit) {
  return LineOf(Name, AlignmentDigit, {FAILED_SCORE, FAILED_SCORE, FAILED_SCORE});
}

std::optional<TBenchmarkLine> ParseBenchmarkLine(std::string_view Line, char DecimalSeparator) {
  const std::vector<std::string_view> columns = ReportColumns(Line);
  if (columns.size() != BENCHMARK_COLUMNS || columns[0].empty()) return std::nullopt;
  const std::optional<char> digit = HexDigitOf(columns[1]);
  if (!digit) return std::nullopt;
  long double scores[SCORE_COLUMNS];
  bool failed = true;
  for (std::size_t score = 0; score < SCORE_COLUMNS; ++score) {
    if (!TryParseFloat(columns[2 + score], DecimalSeparator, scores[score])) return std::nullopt;
    // Compares the text, not the value: a score of the same value written with decimals parses but
    // does not count as failed.
    failed = failed && columns[2 + score] == FAILED_SCORE;
  }
  // A real total is the sum of the two scores, so three equal FAILED_SCORE
  // only come from the failure line.
  return TBenchmarkLine{std::string(columns[0]), *digit,
                        {static_cast<double>(scores[0]), static_cast<double>(scores[1]), static_cast<double>(scores[2])},
                        failed};
}

bool IsValidationLine(std::string_view Line) {
  const std::vector<std::string_view> columns = ReportColumns(Line);
  return columns.size() == VALIDATION_COLUMNS && !columns[0].empty() && HexDigitOf(columns[1]) &&
         (columns[2] == PASSED_VERDICT || columns[2] == FAILED_VERDICT);
}

}  // namespace quarvel
