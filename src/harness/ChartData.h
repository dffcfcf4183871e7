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

#include "harness/ReportLine.h"

namespace quarvel {

inline constexpr int ALIGNMENT_SLOTS = 4;
inline constexpr char ALIGNMENT_DIGITS[ALIGNMENT_SLOTS + 1] = "048C";

// 0 to 3 for the digits 0-3, 4-7, 8-B, C-F (the copies lie on 0, 4, 8, C).
int AlignmentSlotOf(char AlignmentDigit);

// The score a chart draws: a run's total, or one of its two sub-scores.
enum class TChartScore { Total, SubBench1, SubBench2 };

// The runs of one copy, in report order, and what the chart draws of them.
struct TChartCopy {
  std::string Name;                // the first name met in this slot
  std::vector<TBenchmarkRun> Runs;
  double Median(TChartScore Score) const;
  double Fastest(TChartScore Score) const;  // the smallest: the fastest run
  double Slowest(TChartScore Score) const;
  // The quartiles, interpolated between neighbouring runs: the middle half
  // of the runs lies between them.
  double LowerQuartile(TChartScore Score) const;
  double UpperQuartile(TChartScore Score) const;
};

// One algorithm: its name without the copy suffix "_a" to "_d".
struct TChartGroup {
  std::string Algorithm;
  std::array<std::optional<TChartCopy>, ALIGNMENT_SLOTS> Copies;
  double FastestTotal() const;
  // The lowest median total among the copies: what the chart draws.
  double BestMedianTotal() const;
};

struct TChartData {
  std::vector<TChartGroup> Groups;  // lowest best median total first
  std::string Source;               // where the lines come from (ChartSource); may be empty
  int BenchmarkRuns = 0;            // drawn runs
  int FailedRuns = 0;
  bool Empty() const { return Groups.empty(); }
  // True when some copy holds more than one run (a Bench Test report).
  bool HasRepeatedRuns() const;
};

// Where a chart's runs come from, for its subtitle, in the same words for a
// block of a file and for the window's report: which block (or blocks),
// when they ran and on which processor, such as "block 2 of 3, 21.12.2026
// 10:35:03, CPU x / y"; cut and escaped for the screen.
std::string ChartSource(std::string_view Block, std::string_view When, std::string_view Processor);

// The chart data of every benchmark line among Lines.
TChartData BuildChartData(const std::vector<std::string>& Lines, char DecimalSeparator);

}  // namespace quarvel
