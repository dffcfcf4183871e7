// The compare view of two blocks of a cumulative file: per algorithm a
// group of horizontal bars, one per copy in its alignment colour, each the
// change of the copy's median total from the earlier block to the later
// in percent (left of zero: faster), its caption the change and the two
// medians; the groups in the later block's order, fastest on top.
#pragma once

#include "harness/ChartComparison.h"
#include "ui/charts/ChartLook.h"

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace quarvel::ui {

// The caption of a copy's bar: "-3.2%  412 to 399".
QString ChangeCaption(const TCopyChange& change);

// Replaces everything on Chart with the comparison.
void ShowComparison(QChart& chart, const TChartComparison& comparison, const TChartLook& look = {});

}  // namespace quarvel::ui
