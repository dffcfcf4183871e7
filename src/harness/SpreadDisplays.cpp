#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "harness/MainForm.h"
#include "harness/ReportLine.h"
#include "harness/TextFormat.h"

namespace quarvel {
namespace {

constexpr std::size_t KEY_TEXT_LENGTH = 5;
constexpr int SPREAD_PRECISION = 9;
constexpr int SPREAD_DECIMALS = 1;
constexpr double YELLOW_ABOVE = 2.0;  // percent
constexpr double RED_ABOVE = 5.0;
constexpr int NO_GROUP = -1;

// One report line as both displays read it. Lines that may pair share a
// group; NextInGroup is the next line of the same group (or NO_GROUP).
// LaterMin and LaterMax are the smallest and largest key of the lines after
// it in its group.
struct TSpreadLine {
  std::string_view Name;
  std::string_view KeyText;
  double Key;
  int Group;
  int NextInGroup;
  double LaterMin;
  double LaterMax;
};

// The key text cut to its first five characters, and its value with the
// user's parser; a text that is no number counts as 0.
TSpreadLine ReadSpreadLine(std::string_view line, char decimalSeparator) {
  TSpreadLine spreadLine{FunctionNameOf(line), KeyTextOf(line).substr(0, KEY_TEXT_LENGTH), 0.0, NO_GROUP, NO_GROUP,
                         0.0, 0.0};
  long double key = 0;
  if (TryParseFloat(spreadLine.KeyText, decimalSeparator, key)) spreadLine.Key = static_cast<double>(key);
  return spreadLine;
}

// Reads every line and puts it into the group that GroupKey names for its
// candidate name (a line for which GroupKey gives no key takes part in no
// pair).
template <class GroupKey>
std::vector<TSpreadLine> ReadGroupedLines(const std::vector<std::string>& report, char decimalSeparator,
                                          GroupKey groupKey) {
  std::vector<TSpreadLine> lines;
  lines.reserve(report.size());
  std::unordered_map<std::string_view, int> groups;
  for (const std::string& text : report) {
    TSpreadLine line = ReadSpreadLine(text, decimalSeparator);
    if (const std::optional<std::string_view> key = groupKey(line.Name))
      line.Group = groups.try_emplace(*key, static_cast<int>(groups.size())).first->second;
    lines.push_back(line);
  }
  std::vector<int> following(groups.size(), NO_GROUP);
  std::vector<double> laterMin(groups.size()), laterMax(groups.size());
  for (int index = static_cast<int>(lines.size()) - 1; index >= 0; --index) {
    TSpreadLine& line = lines[static_cast<std::size_t>(index)];
    if (line.Group == NO_GROUP) continue;
    const auto group = static_cast<std::size_t>(line.Group);
    line.NextInGroup = following[group];
    if (line.NextInGroup != NO_GROUP) {
      line.LaterMin = laterMin[group];
      line.LaterMax = laterMax[group];
    }
    laterMin[group] = line.NextInGroup == NO_GROUP ? line.Key : std::min(laterMin[group], line.Key);
    laterMax[group] = line.NextInGroup == NO_GROUP ? line.Key : std::max(laterMax[group], line.Key);
    following[group] = index;
  }
  return lines;
}

double SpreadOf(double Bench1, double Bench2) {
  const double DeltaBench = std::fabs(Bench1 - Bench2);
  const double AverageBench = (Bench1 + Bench2) / 2;
  return 100 * DeltaBench / AverageBench;
}

bool NoKeyBelowZero(const std::vector<TSpreadLine>& lines) {
  for (const TSpreadLine& line : lines)
    if (!(line.Key >= 0)) return false;
  return true;
}

// The largest spread a line can have with a later line of its group. For
// keys of 0 or more the spread with a key X falls as X rises towards the
// line's own key and rises beyond it, so the extreme later keys bound it;
// the margin covers rounding. Not a number when no later key gives one.
double SpreadBound(const TSpreadLine& line) {
  constexpr double ROUNDING_MARGIN = 1 + 1e-9;
  return std::fmax(SpreadOf(line.Key, line.LaterMin), SpreadOf(line.Key, line.LaterMax)) * ROUNDING_MARGIN;
}

// Visits the pairs (LineNo1 < LineNo2) of lines of one group in the order
// of the loop over all pairs: LineNo1 ascending, then LineNo2 ascending.
// CanWin tells, from the largest spread a first line can reach, whether any
// of its pairs could still change the display; when none could (with no
// key below zero, where the bound holds), its pairs are not visited: they
// would change nothing.
template <class CanWin, class Visit>
void ForEachPair(const std::vector<TSpreadLine>& lines, CanWin canWin, Visit visit) {
  const bool bounded = NoKeyBelowZero(lines);
  for (std::size_t first = 0; first < lines.size(); ++first) {
    if (lines[first].Group == NO_GROUP || lines[first].NextInGroup == NO_GROUP) continue;
    if (bounded && !canWin(SpreadBound(lines[first]))) continue;
    for (int second = lines[first].NextInGroup; second != NO_GROUP;
         second = lines[static_cast<std::size_t>(second)].NextInGroup)
      visit(lines[first], lines[static_cast<std::size_t>(second)]);
  }
}

TEditColour GradeOf(double MaxSpread) {
  if (MaxSpread > RED_ABOVE) return TEditColour::Red;
  if (MaxSpread > YELLOW_ABOVE) return TEditColour::Yellow;
  return TEditColour::Green;
}

bool IsCopySuffix(char c) { return c >= 'a' && c <= 'd'; }

}  // namespace

void TMainForm::BenchmarkTest() {
  if (window_.ReportLineCount() < 2) return;
  for (TEditBox box : {TEditBox::SpreadBench1Edit, TEditBox::SpreadBench2Edit, TEditBox::FunctionNameEdit,
                       TEditBox::MaxSpreadBenchPercentageEdit})
    window_.SetEditText(box, "");
  window_.SetEditColour(TEditBox::MaxSpreadBenchPercentageEdit, TEditColour::Info);

  const char separator = environment_.DecimalSeparator();
  const std::vector<std::string> report = window_.ReportLines();
  const std::vector<TSpreadLine> lines = ReadGroupedLines(
      report, separator, [](std::string_view name) { return std::optional<std::string_view>(name); });
  double MaxSpread = 0;
  // A bound that is not a number means no pair of that line has a spread.
  auto canWin = [&](double bound) { return bound >= MaxSpread; };
  ForEachPair(lines, canWin, [&](const TSpreadLine& line1, const TSpreadLine& line2) {
    const double Spread = SpreadOf(line1.Key, line2.Key);
    if (!(Spread >= MaxSpread)) return;
    window_.SetEditText(TEditBox::SpreadBench1Edit, std::string(line1.KeyText));
    window_.SetEditText(TEditBox::SpreadBench2Edit, std::string(line2.KeyText));
    MaxSpread = Spread;
    window_.SetEditText(TEditBox::MaxSpreadBenchPercentageEdit,
                        FormatFixed(MaxSpread, SPREAD_PRECISION, SPREAD_DECIMALS, separator));
    window_.SetEditText(TEditBox::FunctionNameEdit, std::string(line1.Name));
    window_.SetEditColour(TEditBox::MaxSpreadBenchPercentageEdit, GradeOf(MaxSpread));
    window_.RepaintNow();
  });
}

void TMainForm::AlignmentTest() {
  if (window_.ReportLineCount() < 2) return;
  for (TEditBox box : {TEditBox::AlignSpreadBench1Edit, TEditBox::AlignSpreadBench2Edit,
                       TEditBox::AlignMaxSpreadBenchPercentageEdit, TEditBox::AlignFunctionName1Edit,
                       TEditBox::AlignFunctionName2Edit})
    window_.SetEditText(box, "");

  const char separator = environment_.DecimalSeparator();
  const std::vector<std::string> report = window_.ReportLines();
  // Copies of one algorithm: the same name up to a two-character copy
  // suffix ending in a, b, c or d.
  const std::vector<TSpreadLine> lines =
      ReadGroupedLines(report, separator, [](std::string_view name) -> std::optional<std::string_view> {
        if (name.empty() || !IsCopySuffix(name.back())) return std::nullopt;
        return name.substr(0, name.size() < 2 ? 0 : name.size() - 2);
      });
  double MaxSpread = 0;
  auto canWin = [&](double bound) { return bound > MaxSpread; };
  ForEachPair(lines, canWin, [&](const TSpreadLine& line1, const TSpreadLine& line2) {
    const double Spread = SpreadOf(line1.Key, line2.Key);
    if (!(Spread > MaxSpread)) return;
    window_.SetEditText(TEditBox::AlignSpreadBench1Edit, std::string(line1.KeyText));
    window_.SetEditText(TEditBox::AlignSpreadBench2Edit, std::string(line2.KeyText));
    MaxSpread = Spread;
    window_.SetEditText(TEditBox::AlignMaxSpreadBenchPercentageEdit,
                        FormatFixed(MaxSpread, SPREAD_PRECISION, SPREAD_DECIMALS, separator));
    window_.SetEditText(TEditBox::AlignFunctionName1Edit, std::string(line1.Name));
    window_.SetEditText(TEditBox::AlignFunctionName2Edit, std::string(line2.Name));
    window_.RepaintNow();
  });
}

}  // namespace quarvel
