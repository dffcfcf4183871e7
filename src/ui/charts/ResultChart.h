// The chart of a report's benchmark results, drawn to choose a candidate:
// one group of horizontal bars per algorithm with its name on the axis, the
// algorithm whose best copy has the lowest median total first, the copies
// side by side in the colour of their alignment digit. A panel draws one
// score: each copy's median as a bar with its caption (median, ratio to the
// reference, runs), each run as a dot where a copy ran two to four times,
// the middle half of its runs as a whisker where it ran five times or more
// (both in the copy's colour), and a dashed line at the reference entry's
// median, named in the legend. The totals view is one panel; the sub-score
// view two side by side, SubBench1 and SubBench2, each on its own score
// axis, their groups lined up. Groups are placed by their index; every
// group has a label of its own.
#pragma once

#include <QColor>
#include <QPointF>
#include <optional>
#include <vector>

#include "harness/ChartData.h"
#include "ui/charts/ChartLook.h"
#include "ui/charts/ChartTexts.h"

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace quarvel::ui {

// The colour of the copies on alignment digit 0, 4, 8 or C (slots 0 to 3).
QColor AlignmentColour(int slot);

// Removes every series, axis, drawn item and second panel from Chart.
void ClearChart(QChart& chart);

// Replaces everything on Chart with Data in View, its text and strokes as
// large as Look says. Chart carries the title, the subtitle and the legend
// over its whole width; the second panel of the sub-score view is a chart
// of its own lying on Chart, which follows Chart's size. Without benchmark
// results the chart draws no axes and its title says what to run.
void ShowChartData(QChart& chart, const TChartData& data, TChartView view, const TChartLook& look = {});

// The charts of Chart's panels, left to right: Chart itself, then the
// second panel where the sub-score view shows one.
std::vector<QChart*> ChartPanels(QChart& chart);

// The height Chart needs at its width so that each bar is as thick as its
// caption: the title, legend and axes as laid out now plus the groups' room.
qreal FittingChartHeight(QChart& chart, const TChartData& data, const TChartLook& look);
// The same for a chart of that many groups of four bars.
qreal FittingHeightFor(QChart& chart, std::size_t groupCount, const TChartLook& look);

// The share of a group's room its four bars take, and the caption's font
// against the labels'.
inline constexpr qreal BAR_WIDTH = 0.8;
inline constexpr qreal CAPTION_FACTOR = 0.9;
// The gap before a caption at 12-pixel text, and its colour beside a bar.
inline constexpr qreal CAPTION_GAP = 4;
inline constexpr QRgb CAPTION_COLOUR = 0x222222;

// The bar under a point of Chart's scene: its group, slot and the score of
// its panel; nothing outside every panel's plot area or between groups.
struct TBarPlace {
  std::size_t group;
  int slot;
  TChartScore score;
};
std::optional<TBarPlace> BarAt(QChart& chart, QPointF scenePoint);

}  // namespace quarvel::ui
