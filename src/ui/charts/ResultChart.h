// The chart of a report's benchmark results, drawn to choose a candidate:
// one group of horizontal bars per algorithm with its full name on the
// axis, the algorithm whose best copy has the lowest median first, the
// copies side by side in the colour of their alignment digit. The totals
// view draws each copy's median total, where a copy ran more than once the
// middle half of its runs (the interquartile range) as a whisker, and a
// line at the reference entry's median; the sub-score view draws the
// medians of the two workloads' scores. A tooltip per bar gives the copy's
// name, median, range and number of runs.
#pragma once

#include <QColor>
#include <QString>

#include "harness/ChartData.h"

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace quarvel::ui {

enum class TChartView { Totals, SubScores };

// The colour of the copies on alignment digit 0, 4, 8 or C (slots 0 to 3).
QColor AlignmentColour(int slot);
// The lighter shade of a slot's colour for the second sub-score.
QColor SecondScoreColour(int slot);

// The label of an algorithm on the category axis (without "PosEx_"), cut
// to 40 characters.
QString AlgorithmLabel(const std::string& algorithm);

// The tooltip of the bar of Slot in Group: the copy's name, its median
// total, the range of its runs and their number; empty where no copy ran.
QString BarToolTip(const TChartData& data, std::size_t group, int slot);

// The axis title of the scores.
inline constexpr char SCORE_AXIS_TITLE[] = "score (lower is faster)";

// Removes every series, axis and drawn item from Chart.
void ClearChart(QChart& chart);

// Replaces everything on Chart with Data in View.
void ShowChartData(QChart& chart, const TChartData& data, TChartView view);

}  // namespace quarvel::ui
