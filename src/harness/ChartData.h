// The benchmark results of a report as a chart shows them: one slot per
// algorithm and alignment digit (0, 4, 8, C), holding every run of that
// copy. Validation lines take no part; a run that failed (its three scores
// "9999") is counted but drawn nowhere.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// The scores of one benchmark line.
struct TBenchmarkRun {
  double SubBench1;
  double SubBench2;
  double Total;
};

// A benchmark line taken apart: name TAB digit TAB score 1 TAB score 2 TAB
// total, the scores numbers in the user's notation.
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

inline constexpr int ALIGNMENT_SLOTS = 4;
inline constexpr char ALIGNMENT_DIGITS[ALIGNMENT_SLOTS + 1] = "048C";

// 0 to 3 for the digits 0-3, 4-7, 8-B, C-F (the copies lie on 0, 4, 8, C).
int AlignmentSlotOf(char AlignmentDigit);

// The runs of one copy, in report order, and what the chart draws of them.
struct TChartCopy {
  std::string Name;                // the first name met in this slot
  std::vector<TBenchmarkRun> Runs;
  double MedianTotal() const;
  double MedianSubBench1() const;
  double MedianSubBench2() const;
  double FastestTotal() const;     // smallest total: the fastest run
  double SlowestTotal() const;
};

// One algorithm: its name without the copy suffix "_a" to "_d".
struct TChartGroup {
  std::string Algorithm;
  std::array<std::optional<TChartCopy>, ALIGNMENT_SLOTS> Copies;
  double FastestTotal() const;
};

struct TChartData {
  std::vector<TChartGroup> Groups;  // fastest algorithm first
  int BenchmarkRuns = 0;            // drawn runs
  int FailedRuns = 0;
  bool Empty() const { return Groups.empty(); }
  // True when some copy holds more than one run (a Bench Test report).
  bool HasRepeatedRuns() const;
};

// The algorithm a candidate name belongs to: the name without "_a" to "_d".
std::string_view AlgorithmOf(std::string_view Name);

// The chart data of every benchmark line among Lines.
TChartData BuildChartData(const std::vector<std::string>& Lines, char DecimalSeparator);

}  // namespace quarvel
