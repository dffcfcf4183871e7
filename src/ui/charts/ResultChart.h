// The chart of a report's benchmark results, drawn to choose a candidate:
// one group of horizontal bars per algorithm with its full name on the
// axis, the algorithm whose best copy has the lowest median total first,
// the copies side by side in the colour of their alignment digit. A panel
// draws one score: each copy's median, where a copy ran more than once the
// middle half of its runs (the interquartile range) as a whisker, and a
// line at the reference entry's median. The totals view is one panel; the
// sub-score view two side by side, SubBench1 and SubBench2, each on its own
// score axis, their groups lined up. A tooltip per bar gives the copy's
// name, median, range and number of runs.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

#include "harness/ChartData.h"

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace quarvel::ui {

enum class TChartView { Totals, SubScores };

// The colour of the copies on alignment digit 0, 4, 8 or C (slots 0 to 3).
QColor AlignmentColour(int slot);

// The label of an algorithm on the category axis (without "PosEx_"), cut
// to 40 characters.
QString AlgorithmLabel(const std::string& algorithm);

// The tooltip of the bar of Slot in Group in the panel of Score: the copy's
// name, its median, the range of its runs and their number; empty where no
// copy ran.
QString BarToolTip(const TChartData& data, std::size_t group, int slot, TChartScore score);

// The score axis's title: "score (lower is faster)" for the totals, with
// the sub-score's name before it for a sub-score panel.
QString ScoreAxisTitle(TChartScore score);

// Where the reference line's label is drawn (its text's baseline start):
// just above the plot area, so that no bar runs through it, right of the
// line, or left of it where the label would pass the plot's right edge.
QPointF ReferenceLabelPlace(const QRectF& plotArea, qreal lineX, qreal labelWidth, qreal descent);

// Removes every series, axis, drawn item and second panel from Chart.
void ClearChart(QChart& chart);

// Replaces everything on Chart with Data in View. Chart carries the title,
// the subtitle and the legend over its whole width; the second panel of the
// sub-score view is a chart of its own lying on Chart, which follows
// Chart's size.
void ShowChartData(QChart& chart, const TChartData& data, TChartView view);

// The charts of Chart's panels, left to right: Chart itself, then the
// second panel where the sub-score view shows one.
std::vector<QChart*> ChartPanels(QChart& chart);

}  // namespace quarvel::ui
