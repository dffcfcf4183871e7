// The words and numbers of the result chart: the names on its axis, the
// title and subtitle, the axis titles, the caption beside each bar and the
// tooltip of each bar.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "harness/ChartData.h"
#include "ui/charts/ChartLook.h"

namespace quarvel::ui {

enum class TChartView { Totals, SubScores };

// A copy of fewer runs has each run drawn as a dot and named in its
// tooltip; from this many on, the middle half of its runs is a whisker.
inline constexpr std::size_t FEWEST_FOR_WHISKER = 5;

// The labels of the groups in group order (without "PosEx_"), each at most
// LONGEST_LABEL characters: a longer name keeps its beginning and its end
// and loses its middle, so names that differ only at the end stay apart.
// Labels that would still be equal get " #2", " #3" and so on: every group
// has a label of its own.
inline constexpr int LONGEST_LABEL = 40;
QStringList AlgorithmLabels(const TChartData& data);

// One algorithm's label, without the marks that keep labels apart.
QString AlgorithmLabelOf(const std::string& algorithm);

// One name cut as AlgorithmLabels cuts it (with its prefix, for tooltips).
QString CutName(const std::string& name);

// The reference entry's median of Score: its first copy that ran.
std::optional<double> ReferenceScore(const TChartData& data, TChartScore score);

// "total", "SubBench1" or "SubBench2".
QString ScoreName(TChartScore score);

// The score axis's title: what the score is, its unit and which way is
// faster.
QString ScoreAxisTitle(TChartScore score);

// The chart's title: the view, then where the runs come from with their
// number and the failed entries by name, how to read bars, whiskers, dots,
// captions and the reference line, and what a score is; the data's notes.
TChartTitle ChartTitle(const TChartData& data, TChartView view);

// The title of a chart without benchmark results: what to run.
TChartTitle EmptyChartTitle();

// The caption beside a copy's bar: its median, its ratio to the reference's
// median (where the reference ran) and its number of runs.
QString BarCaption(const TChartCopy& copy, TChartScore score, std::optional<double> reference);

// The tooltip of the bar of Slot in Group in the panel of Score: the copy's
// name, its median, its runs (each of up to four, or their range and middle
// half), their number and the ratio to the reference; empty where no copy
// ran.
QString BarToolTip(const TChartData& data, std::size_t group, int slot, TChartScore score);

// A score as the chart writes it: a whole number.
QString ScoreText(double value);

}  // namespace quarvel::ui
