#include "harness/ChartData.h"

#include <algorithm>
#include <map>

#include "harness/TextFormat.h"

namespace quarvel {
namespace {

constexpr std::size_t BENCHMARK_COLUMNS = 5;
constexpr std::string_view FAILED_SCORE = "9999";

std::vector<std::string_view> ColumnsOf(std::string_view line) {
  std::vector<std::string_view> columns;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    columns.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return columns;
    start = tab + 1;
  }
}

std::optional<char> HexDigitOf(std::string_view column) {
  if (column.size() != 1) return std::nullopt;
  const char digit = column[0];
  if (digit >= '0' && digit <= '9') return digit;
  if (digit >= 'A' && digit <= 'F') return digit;
  if (digit >= 'a' && digit <= 'f') return static_cast<char>(digit - 'a' + 'A');
  return std::nullopt;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <class Score>
std::vector<double> ScoresOf(const std::vector<TBenchmarkRun>& runs, Score score) {
  std::vector<double> values;
  for (const TBenchmarkRun& run : runs) values.push_back(run.*score);
  return values;
}

}  // namespace

std::optional<TBenchmarkLine> ParseBenchmarkLine(std::string_view Line, char DecimalSeparator) {
  const std::vector<std::string_view> columns = ColumnsOf(Line);
  if (columns.size() != BENCHMARK_COLUMNS || columns[0].empty()) return std::nullopt;
  const std::optional<char> digit = HexDigitOf(columns[1]);
  if (!digit) return std::nullopt;
  long double scores[3];
  for (std::size_t score = 0; score < 3; ++score)
    if (!TryParseFloat(columns[2 + score], DecimalSeparator, scores[score])) return std::nullopt;
  const bool failed = columns[2] == FAILED_SCORE && columns[3] == FAILED_SCORE && columns[4] == FAILED_SCORE;
  return TBenchmarkLine{std::string(columns[0]), *digit,
                        {static_cast<double>(scores[0]), static_cast<double>(scores[1]), static_cast<double>(scores[2])},
                        failed};
}

bool IsValidationLine(std::string_view Line) {
  const std::vector<std::string_view> columns = ColumnsOf(Line);
  return columns.size() == 3 && !columns[0].empty() && HexDigitOf(columns[1]) &&
         (columns[2] == "Passed" || columns[2] == "Failed");
}

int AlignmentSlotOf(char AlignmentDigit) {
  const int value = AlignmentDigit <= '9' ? AlignmentDigit - '0' : AlignmentDigit - 'A' + 10;
  return value / 4;
}

double TChartCopy::MedianTotal() const { return Median(ScoresOf(Runs, &TBenchmarkRun::Total)); }
double TChartCopy::MedianSubBench1() const { return Median(ScoresOf(Runs, &TBenchmarkRun::SubBench1)); }
double TChartCopy::MedianSubBench2() const { return Median(ScoresOf(Runs, &TBenchmarkRun::SubBench2)); }

double TChartCopy::FastestTotal() const {
  const std::vector<double> totals = ScoresOf(Runs, &TBenchmarkRun::Total);
  return *std::min_element(totals.begin(), totals.end());
}

double TChartCopy::SlowestTotal() const {
  const std::vector<double> totals = ScoresOf(Runs, &TBenchmarkRun::Total);
  return *std::max_element(totals.begin(), totals.end());
}

double TChartGroup::FastestTotal() const {
  double fastest = 0;
  bool found = false;
  for (const std::optional<TChartCopy>& copy : Copies)
    if (copy && (!found || copy->FastestTotal() < fastest)) {
      fastest = copy->FastestTotal();
      found = true;
    }
  return fastest;
}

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

// Groups come in the order their first lines appear; the stable sort by
// fastest run then keeps that order among equals.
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
                   [](const TChartGroup& a, const TChartGroup& b) { return a.FastestTotal() < b.FastestTotal(); });
  return data;
}

}  // namespace quarvel
