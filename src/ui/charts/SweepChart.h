// The chart of a size sweep: gigabytes per second against the text size on
// a logarithmic axis, one line per contestant, the machine's read bandwidth
// as a dashed ceiling above them, each line in a band of its medians'
// confidence intervals.
#pragma once

#include <QPointF>
#include <QString>

#include "sweep/SweepChartData.h"
#include "ui/charts/ChartLook.h"

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace quarvel::ui {

// Replaces everything on Chart with Data.
void ShowSweepChart(QChart& chart, const sweep::TSweepChartData& data, const TChartLook& look = {});

// The figures of the point of a line nearest to a point of Chart's scene,
// within a few pixels: the line's name, the size, the median and its
// interval; empty where no point is that near.
QString SweepToolTip(QChart& chart, QPointF scenePoint);

}  // namespace quarvel::ui
