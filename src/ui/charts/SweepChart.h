// The chart of a size sweep: gigabytes per second against the text size on
// a logarithmic axis, one line per contestant, the machine's read bandwidth
// as a dashed ceiling above them.
#pragma once

#include <QString>

#include "sweep/SweepChartData.h"

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace quarvel::ui {

// Replaces everything on Chart with Data.
void ShowSweepChart(QChart& chart, const sweep::TSweepChartData& data);

}  // namespace quarvel::ui
