/*
 * Turns report lines into chart data and computes the figures drawn from it. BuildChartData parses
 * the lines, counts failed runs apart and files the other runs under their algorithm and alignment
 * slot; only when all runs are in does it sort the groups, because the sort key is a median over
 * them. The figures are computed from Runs anew at each call, so nothing has to be refreshed after
 * a run is added. The other functions word the source and the notes shown with a chart.
 */
#include "harness/ChartData.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "candidates/CandidateNames.h"
#include "platform/PrintableText.h"
#include "stats/SampleStatistics.h"

namespace quarvel {
namespace {

// The smallest Figure of the copies that ran; 0 when none did.
template <class Copies>
double SmallestOver(const Copies& copies, double (*figure)(const TChartCopy&)) {
  double smallest = 0;
  bool found = false;
  // The found flag, not a smallest of 0, marks that no copy has been seen yet, so a copy whose
  // figure really is 0 stays the smallest.
  for (const std::optional<TChartCopy>& copy : copies)
    if (copy && (!found || figure(*copy) < smallest)) {
      smallest = figure(*copy);
      found = true;
    }
  return smallest;
}

std::vector<double> ScoresOf(const std::vector<TBenchmarkRun>& runs, TChartScore score) {
  std::vector<double> values;
  for (const TBenchmarkRun& run : runs)
    values.push_back(score == TChartScore::Total       ? run.Total
                     : score == TChartScore::SubBench1 ? run.SubBench1
                                                       : run.SubBench2);
  return values;
}

double MedianTotalOf(const TChartCopy& copy) { return copy.Median(TChartScore::Total); }
double FastestTotalOf(const TChartCopy& copy) { return copy.Fastest(TChartScore::Total); }

constexpr std::string_view CHECKED_SUFFIX = "-checked";

// A source is printable and short: it may come from a file from elsewhere.
constexpr std::size_t LONGEST_SOURCE = 180;

}  // namespace

int AlignmentSlotOf(char AlignmentDigit) {
  // Takes '0' to '9' and upper-case 'A' to 'F' only, as the result is used as an array index: 'C'
  // gives 2 + 10 = 12, and 12 / 4 is slot 3, the last one.
  const int value = AlignmentDigit <= '9' ? AlignmentDigit - '0' : AlignmentDigit - 'A' + 10;
  return value / 4;
}

std::vector<double> TChartCopy::Scores(TChartScore Score) const { return ScoresOf(Runs, Score); }

double TChartCopy::Median(TChartScore Score) const { return stats::Median(ScoresOf(Runs, Score)); }

double TChartCopy::Fastest(TChartScore Score) const {
  const std::vector<double> scores = ScoresOf(Runs, Score);
  // Needs at least one run, since the end iterator of an empty vector must not be dereferenced;
  // BuildChartData never leaves a copy without runs.
  return *std::min_element(scores.begin(), scores.end());
}

double TChartCopy::Slowest(TChartScore Score) const {
  const std::vector<double> scores = ScoresOf(Runs, Score);
  return *std::max_element(scores.begin(), scores.end());
}

double TChartCopy::LowerQuartile(TChartScore Score) const { return stats::Quantile(ScoresOf(Runs, Score), 0.25); }
double TChartCopy::UpperQuartile(TChartScore Score) const { return stats::Quantile(ScoresOf(Runs, Score), 0.75); }

double TChartGroup::BestMedianTotal() const { return SmallestOver(Copies, MedianTotalOf); }

double TChartGroup::FastestTotal() const { return SmallestOver(Copies, FastestTotalOf); }

bool TChartData::HasRepeatedRuns() const {
  for (const TChartGroup& group : Groups)
    for (const std::optional<TChartCopy>& copy : group.Copies)
      if (copy && copy->Runs.size() > 1) return true;
  return false;
}

std::string CheckedBuildNote(std::string_view program) {
  return "Runs of the checked build " + std::string(program) +
         ": its sanitizers slow every candidate down, so these scores are not comparable with the plain build's";
}

bool IsCheckedProgram(std::string_view program) { return program.ends_with(CHECKED_SUFFIX); }

bool RunningCheckedBuild() {
#if defined(QUARVEL_CHECKED_BUILD)
  return true;
#else
  return false;
#endif
}

std::string FourDigitYear(std::string_view When) {
  // Without a space find returns npos, and the minimum turns that into the whole length, so a date
  // without a time is handled too.
  const std::size_t dateEnd = std::min(When.find(' '), When.size());
  // A date with a four-digit part already has its year in full.
  std::size_t digits = 0;
  for (std::size_t at = 0; at < dateEnd; ++at) {
    // Counts digits in a row, starting again at each other character: "2026-12-21" returns at its
    // fourth character, while "21.12.26" never gets past 2.
    digits = std::isdigit(static_cast<unsigned char>(When[at])) ? digits + 1 : 0;
    if (digits == 4) return std::string(When);
  }
  // The date's last part: digits after the last separator.
  std::size_t yearStart = dateEnd;
  while (yearStart > 0 && std::isdigit(static_cast<unsigned char>(When[yearStart - 1]))) --yearStart;
  // False when the date ends in no digit, is digits throughout, or has a letter right before its
  // last digits.
  const bool hasSeparator = yearStart > 0 && yearStart < dateEnd && !std::isalnum(static_cast<unsigned char>(When[yearStart - 1]));
  if (!hasSeparator || dateEnd - yearStart != 2) return std::string(When);
  // For "21.12.26 10:35:03" dateEnd is 8 and yearStart 6, so "21.12." + "20" + "26 10:35:03" is
  // joined; the time is carried along unchanged.
  return std::string(When.substr(0, yearStart)) + "20" + std::string(When.substr(yearStart));
}

std::string ChartSource(std::string_view Block, std::string_view When, std::string_view Processor) {
  std::string source = std::string(Block) + ", " + FourDigitYear(When);
  if (!Processor.empty()) source += ", CPU " + std::string(Processor);
  return platform::PrintableText(source, LONGEST_SOURCE);
}

// Groups come in the order their first lines appear; the stable sort by the
// best median (the bar drawn) then keeps that order among equals.
TChartData BuildChartData(const std::vector<std::string>& Lines, char DecimalSeparator) {
  TChartData data;
  // Holds positions in data.Groups, not pointers, because push_back may move the groups; the
  // positions are valid only until the sort below.
  std::map<std::string, std::size_t, std::less<>> groupIndex;
  for (const std::string& text : Lines) {
    const std::optional<TBenchmarkLine> line = ParseBenchmarkLine(text, DecimalSeparator);
    if (!line) continue;
    if (line->Failed) {
      ++data.FailedRuns;
      if (std::find(data.FailedNames.begin(), data.FailedNames.end(), line->Name) == data.FailedNames.end())
        data.FailedNames.push_back(line->Name);
      continue;
    }
    const std::string_view algorithm = AlgorithmOf(line->Name);
    auto found = groupIndex.find(algorithm);
    if (found == groupIndex.end()) {
      found = groupIndex.emplace(std::string(algorithm), data.Groups.size()).first;
      data.Groups.push_back(TChartGroup{std::string(algorithm), {}});
    }
    std::optional<TChartCopy>& copy = data.Groups[found->second].Copies[AlignmentSlotOf(line->AlignmentDigit)];
    // A copy is created only here and gets its first run on the next line, so a copy that is
    // present always has runs. Later lines for the same slot join it under the first name.
    if (!copy) copy = TChartCopy{line->Name, {}};
    copy->Runs.push_back(line->Run);
    ++data.BenchmarkRuns;
  }
  std::stable_sort(data.Groups.begin(), data.Groups.end(),
                   [](const TChartGroup& a, const TChartGroup& b) { return a.BestMedianTotal() < b.BestMedianTotal(); });
  return data;
}

}  // namespace quarvel
