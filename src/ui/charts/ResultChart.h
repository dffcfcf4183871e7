// The chart of a report's benchmark results: one group of bars per
// algorithm, fastest algorithm first, the copies side by side in the colour
// of their alignment digit. The totals view draws each copy's median total
// and, where a copy ran more than once, a whisker from its fastest to its
// slowest run with the fastest run marked; the sub-score view draws the
// medians of the two workloads' scores.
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

// Replaces everything on Chart with Data in View.
void ShowChartData(QChart& chart, const TChartData& data, TChartView view);

}  // namespace quarvel::ui
