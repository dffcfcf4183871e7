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
  std::vector<double> Scores(TChartScore Score) const;  // of each run, in report order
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
  std::vector<std::string> FailedNames;  // the names of the failed runs, each once, in report order
  // What the reader of the chart must know about its lines, one sentence
  // each, such as runs of a block that repeats an earlier one.
  std::vector<std::string> Notes;
  bool Empty() const { return Groups.empty(); }
  // True when some copy holds more than one run (a Bench Test report).
  bool HasRepeatedRuns() const;
};

// A date and time as the user's locale wrote it, with a two-digit year at
// the date's end ("21.12.26 10:35:03", "12/21/26") made four digits: the
// program writes no dates before 2000. Anything else comes back as it is.
std::string FourDigitYear(std::string_view When);

// Where a chart's runs come from, for its subtitle, in the same words for a
// block of a file and for the window's report: which block (or blocks),
// when they ran (with a four-digit year) and on which processor, such as
// "block 2 of 3, 21.12.2026 10:35:03, CPU x / y"; cut and escaped for the
// screen.
std::string ChartSource(std::string_view Block, std::string_view When, std::string_view Processor);

// The note of a chart whose runs a checked build made: its sanitizers slow
// every candidate down, so its scores are not those of the plain build.
std::string CheckedBuildNote(std::string_view program);

// True for the name of a checked build's program ("quarvel-checked").
bool IsCheckedProgram(std::string_view program);

// True when this program is a checked build.
bool RunningCheckedBuild();

// The chart data of every benchmark line among Lines.
TChartData BuildChartData(const std::vector<std::string>& Lines, char DecimalSeparator);

}  // namespace quarvel
