#include "harness/ChartData.h"

#include <algorithm>
#include <map>

#include "stats/SampleStatistics.h"

namespace quarvel {
namespace {

// Linear interpolation between the sorted values around rank q (n - 1).
double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double rank = q * static_cast<double>(values.size() - 1);
  const std::size_t below = static_cast<std::size_t>(rank);
  if (below + 1 >= values.size()) return values.back();
  return values[below] + (rank - static_cast<double>(below)) * (values[below + 1] - values[below]);
}

// The smallest Figure of the copies that ran; 0 when none did.
template <class Copies>
double SmallestOver(const Copies& copies, double (TChartCopy::*figure)() const) {
  double smallest = 0;
  bool found = false;
  for (const std::optional<TChartCopy>& copy : copies)
    if (copy && (!found || ((*copy).*figure)() < smallest)) {
      smallest = ((*copy).*figure)();
      found = true;
    }
  return smallest;
}

template <class Score>
std::vector<double> ScoresOf(const std::vector<TBenchmarkRun>& runs, Score score) {
  std::vector<double> values;
  for (const TBenchmarkRun& run : runs) values.push_back(run.*score);
  return values;
}

}  // namespace

int AlignmentSlotOf(char AlignmentDigit) {
  const int value = AlignmentDigit <= '9' ? AlignmentDigit - '0' : AlignmentDigit - 'A' + 10;
  return value / 4;
}

double TChartCopy::MedianTotal() const { return stats::Median(ScoresOf(Runs, &TBenchmarkRun::Total)); }
double TChartCopy::MedianSubBench1() const { return stats::Median(ScoresOf(Runs, &TBenchmarkRun::SubBench1)); }
double TChartCopy::MedianSubBench2() const { return stats::Median(ScoresOf(Runs, &TBenchmarkRun::SubBench2)); }

double TChartCopy::FastestTotal() const {
  const std::vector<double> totals = ScoresOf(Runs, &TBenchmarkRun::Total);
  return *std::min_element(totals.begin(), totals.end());
}

double TChartCopy::SlowestTotal() const {
  const std::vector<double> totals = ScoresOf(Runs, &TBenchmarkRun::Total);
  return *std::max_element(totals.begin(), totals.end());
}

double TChartCopy::LowerQuartileTotal() const { return Quantile(ScoresOf(Runs, &TBenchmarkRun::Total), 0.25); }
double TChartCopy::UpperQuartileTotal() const { return Quantile(ScoresOf(Runs, &TBenchmarkRun::Total), 0.75); }

double TChartGroup::BestMedianTotal() const { return SmallestOver(Copies, &TChartCopy::MedianTotal); }

double TChartGroup::FastestTotal() const { return SmallestOver(Copies, &TChartCopy::FastestTotal); }

bool TChartData::HasRepeatedRuns() const {
  for (const TChartGroup& group : Groups)
    for (const std::optional<TChartCopy>& copy : group.Copies)
      if (copy && copy->Runs.size() > 1) return true;
  return false;
}

std::string_view AlgorithmOf(std::string_view Name) {
  const std::size_t size = Name.size();
  if (size > 2 && Name[size - 2] == '_' && Name[size - 1] >= 'a' && Name[size - 1] <= 'd')
    return Name.substr(0, size - 2);
  return Name;
}

// Groups come in the order their first lines appear; the stable sort by the
// best median (the bar drawn) then keeps that order among equals.
TChartData BuildChartData(const std::vector<std::string>& Lines, char DecimalSeparator) {
  TChartData data;
  std::map<std::string, std::size_t, std::less<>> groupIndex;
  for (const std::string& text : Lines) {
    const std::optional<TBenchmarkLine> line = ParseBenchmarkLine(text, DecimalSeparator);
    if (!line) continue;
    if (line->Failed) {
      ++data.FailedRuns;
      continue;
    }
    const std::string_view algorithm = AlgorithmOf(line->Name);
    auto found = groupIndex.find(algorithm);
    if (found == groupIndex.end()) {
      found = groupIndex.emplace(std::string(algorithm), data.Groups.size()).first;
      data.Groups.push_back(TChartGroup{std::string(algorithm), {}});
    }
    std::optional<TChartCopy>& copy = data.Groups[found->second].Copies[AlignmentSlotOf(line->AlignmentDigit)];
    if (!copy) copy = TChartCopy{line->Name, {}};
    copy->Runs.push_back(line->Run);
    ++data.BenchmarkRuns;
  }
  std::stable_sort(data.Groups.begin(), data.Groups.end(),
                   [](const TChartGroup& a, const TChartGroup& b) { return a.BestMedianTotal() < b.BestMedianTotal(); });
  return data;
}

}  // namespace quarvel
