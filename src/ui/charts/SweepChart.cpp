/*
 * Rebuilds a chart from sweep data: it clears the chart, adds a labelled size axis and a rate
 * axis, then one line series per entry. While adding points it collects the extent of both axes,
 * which are given their ranges only after the last line. The chart takes ownership of the axes and
 * series added to it.
 */
#include "ui/charts/SweepChart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/Latin1Text.h"
#include "ui/charts/ResultChart.h"

namespace quarvel::ui {
namespace {

// Told apart by colour-blind readers too; the ceiling is drawn in grey.
constexpr QRgb LINE_COLOURS[] = {0x0072B2, 0xE69F00, 0x009E73, 0xCC79A7, 0xD55E00, 0x56B4E9, 0xF0E442, 0x000000};
constexpr QRgb CEILING_COLOUR = 0x777777;
constexpr double RATE_HEADROOM = 1.08;
constexpr int LINE_WIDTH = 2;
constexpr int CEILING_WIDTH = 3;

// The position of a size on the axis: sizes four times apart are one step.
double AxisPosition(std::size_t sizeBytes) {
  // The smallest size lies at 0 and each factor of SIZE_STEP adds 1. The size must be above zero,
  // as its logarithm is taken.
  return std::log(static_cast<double>(sizeBytes) / sweep::SMALLEST_SIZE) / std::log(sweep::SIZE_STEP);
}

QString TitleOf(const sweep::TSweepChartData& data) {
  return QStringLiteral("Throughput by text size: %1 patterns, %2 texts<br><small>median GB/s of the repetitions; "
                        "dashed: the read bandwidth of a plain vector loop over the same texts</small>")
      .arg(QString::fromStdString(sweep::KindName(data.kind)), QString::fromStdString(sweep::StateName(data.state)));
}

}  // namespace

void ShowSweepChart(QChart& chart, const sweep::TSweepChartData& data) {
  ClearChart(chart);
  chart.setTitle(TitleOf(data));

  auto* sizes = new QCategoryAxis;
  sizes->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  sizes->setTitleText("Text size (logarithmic)");
  auto* rates = new QValueAxis;
  rates->setTitleText("GB/s");
  rates->setLabelFormat("%.0f");
  chart.addAxis(sizes, Qt::AlignBottom);
  chart.addAxis(rates, Qt::AlignLeft);

  double largest = 0;
  double first = 1e300, last = -1e300;
  std::size_t colour = 0;
  for (const sweep::TSweepLine& line : data.lines) {
    auto* series = new QLineSeries;
    series->setName(FromBytes(line.name));
    // A ceiling uses up no colour, so the contestants' colours do not depend on where it stands;
    // the ninth contestant starts again with the first colour.
    QPen pen(line.ceiling ? QColor(CEILING_COLOUR) : QColor(LINE_COLOURS[colour++ % std::size(LINE_COLOURS)]));
    pen.setWidth(line.ceiling ? CEILING_WIDTH : LINE_WIDTH);
    if (line.ceiling) pen.setStyle(Qt::DashLine);
    series->setPen(pen);
    series->setPointsVisible(true);
    for (const sweep::TSweepPoint& point : line.points) {
      const double x = AxisPosition(point.sizeBytes);
      series->append(x, point.gigabytesPerSecond);
      // Measured by the interval's upper end rather than the drawn rate.
      largest = std::max(largest, point.intervalHigh);
      first = std::min(first, x);
      last = std::max(last, x);
      // Lines can share sizes, so a size is labelled only the first time it occurs.
      if (sizes->categoriesLabels().indexOf(QString::fromStdString(sweep::SizeText(point.sizeBytes))) < 0)
        sizes->append(QString::fromStdString(sweep::SizeText(point.sizeBytes)), x);
    }
    // The series has to be on the chart before it can be attached to the chart's axes.
    chart.addSeries(series);
    series->attachAxis(sizes);
    series->attachAxis(rates);
  }
  // A single size still gets an axis of some width.
  sizes->setRange(first - 0.25, last + 0.25);
  // A largest value of 50 gives an upper end of 54; without a positive one it is 1, so the range
  // is not empty.
  rates->setRange(0, largest > 0 ? largest * RATE_HEADROOM : 1);
  // Works on the range just set, widening it to round tick values, so it has to come last.
  rates->applyNiceNumbers();
}

}  // namespace quarvel::ui
