/*
 * Draws sweep results as lines with interval bands on a chart, and later finds the drawn point
 * under the pointer. The drawing function empties the chart, adds both axes, then adds a band and
 * a line per data line while tracking the extremes that set the axis ranges at the end. The
 * tooltip function gets no data of its own: it reads sizes and interval bounds from properties the
 * drawing left on each line series. The chart is thus the only state the two share, and the
 * tooltip is empty until a chart has been drawn.
 */
#include "ui/charts/SweepChart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/Latin1Text.h"
#include "ui/charts/ResultChart.h"

namespace quarvel::ui {
namespace {

// Told apart by colour-blind readers too; the ceiling is drawn in grey.
constexpr QRgb LINE_COLOURS[] = {0x0072B2, 0xE69F00, 0x009E73, 0xCC79A7, 0xD55E00, 0x56B4E9, 0xF0E442, 0x000000};
constexpr QRgb CEILING_COLOUR = 0x777777;
// A largest interval end of 50 gives an upper limit of 54 before the axis is rounded to nice
// numbers.
constexpr double RATE_HEADROOM = 1.08;
constexpr int LINE_WIDTH = 2;
constexpr int CEILING_WIDTH = 3;
// The confidence interval of each median as a band of the line's colour.
constexpr int BAND_ALPHA = 60;
// A point within this many pixels of the pointer is the one it points at.
constexpr qreal POINTING_DISTANCE = 10;
// These keys tie drawing to tooltip: each names a list with one entry per point, in the order of
// the series' points.
constexpr char SIZES_PROPERTY[] = "quarvelSizes";
constexpr char LOWS_PROPERTY[] = "quarvelLows";
constexpr char HIGHS_PROPERTY[] = "quarvelHighs";

// The position of a size on the axis: sizes four times apart are one step.
double AxisPosition(std::size_t sizeBytes) {
  // The smallest size lands on 0 and one sixteen times larger on 2; sizeBytes must be above zero
  // for a finite position.
  return std::log(static_cast<double>(sizeBytes) / sweep::SMALLEST_SIZE) / std::log(sweep::SIZE_STEP);
}

TChartTitle TitleOf(const sweep::TSweepChartData& data) {
  return {QStringLiteral("Throughput by text size: %1 patterns, %2 texts")
              .arg(QString::fromStdString(sweep::KindName(data.kind)), QString::fromStdString(sweep::StateName(data.state))),
          {QStringLiteral("Median GB/s of the repetitions (higher is faster); the band around each line is its "
                          "confidence interval. Dashed: the read bandwidth of a plain vector loop over the same texts.")},
          {}};
}

}  // namespace

void ShowSweepChart(QChart& chart, const sweep::TSweepChartData& data, const TChartLook& look) {
  ClearChart(chart);
  SetChartTitle(chart, TitleOf(data), look);

  // The axes and series are plain allocations because the chart takes ownership when they are
  // added.
  auto* sizes = new QCategoryAxis;
  // Puts each label at its own value instead of in the middle of the interval that ends there.
  sizes->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  sizes->setTitleText("Text size (logarithmic)");
  auto* rates = new QValueAxis;
  rates->setTitleText("GB/s, bytes looked at per second (higher is faster)");
  rates->setLabelFormat("%.0f");
  chart.addAxis(sizes, Qt::AlignBottom);
  chart.addAxis(rates, Qt::AlignLeft);

  double largest = 0;
  double first = 1e300, last = -1e300;
  std::size_t colour = 0;
  for (const sweep::TSweepLine& line : data.lines) {
    auto* series = new QLineSeries;
    series->setName(FromBytes(line.name));
    // The ceiling takes no colour, so the index counts contestants only; with eight colours, the
    // ninth contestant gets the first again.
    QPen pen(line.ceiling ? QColor(CEILING_COLOUR) : QColor(LINE_COLOURS[colour++ % std::size(LINE_COLOURS)]));
    pen.setWidthF((line.ceiling ? CEILING_WIDTH : LINE_WIDTH) * look.Scale());
    if (line.ceiling) pen.setStyle(Qt::DashLine);
    series->setPen(pen);
    series->setPointsVisible(true);
    auto* low = new QLineSeries;
    auto* high = new QLineSeries;
    QVariantList sizesOf, lowsOf, highsOf;
    for (const sweep::TSweepPoint& point : line.points) {
      const double x = AxisPosition(point.sizeBytes);
      series->append(x, point.gigabytesPerSecond);
      low->append(x, point.intervalLow);
      high->append(x, point.intervalHigh);
      sizesOf.append(QString::fromStdString(sweep::SizeText(point.sizeBytes)));
      lowsOf.append(point.intervalLow);
      highsOf.append(point.intervalHigh);
      // Uses the interval's upper end, not the median, so that the bands fit under the top of the
      // axis too.
      largest = std::max(largest, point.intervalHigh);
      first = std::min(first, x);
      last = std::max(last, x);
      // Lines share sizes, and each label may be on the axis only once. The axis accepts a new
      // category only above the last one, so new sizes have to arrive in ascending order.
      if (sizes->categoriesLabels().indexOf(QString::fromStdString(sweep::SizeText(point.sizeBytes))) < 0)
        sizes->append(QString::fromStdString(sweep::SizeText(point.sizeBytes)), x);
    }
    series->setProperty(SIZES_PROPERTY, sizesOf);
    series->setProperty(LOWS_PROPERTY, lowsOf);
    series->setProperty(HIGHS_PROPERTY, highsOf);
    // The band first, so that the line lies on it; the legend names lines only.
    auto* band = new QAreaSeries(high, low);
    // The band does not own its bounds: they go with it.
    high->setParent(band);
    low->setParent(band);
    QColor fill = pen.color();
    fill.setAlpha(BAND_ALPHA);
    band->setBrush(fill);
    band->setPen(Qt::NoPen);
    chart.addSeries(band);
    // A series can be attached only to axes already on its chart, and only once it has been added
    // itself.
    band->attachAxis(sizes);
    band->attachAxis(rates);
    chart.addSeries(series);
    series->attachAxis(sizes);
    series->attachAxis(rates);
    // The legend has markers for the band only after it is added to the chart.
    for (QLegendMarker* marker : chart.legend()->markers(band)) marker->setVisible(false);
  }
  // A single size still gets an axis of some width.
  sizes->setRange(first - 0.25, last + 0.25);
  rates->setRange(0, largest > 0 ? largest * RATE_HEADROOM : 1);
  rates->applyNiceNumbers();
  ApplyLook(chart, look);
  LayOutNow(chart);
}

QString SweepToolTip(QChart& chart, QPointF scenePoint) {
  const QPointF point = chart.mapFromScene(scenePoint);
  qreal nearest = std::numeric_limits<qreal>::max();
  QString tip;
  for (QAbstractSeries* abstract : chart.series()) {
    auto* line = qobject_cast<QLineSeries*>(abstract);
    // Bands fail the cast, being area series; a line without the sizes property carries no figures
    // to show.
    if (!line || !line->property(SIZES_PROPERTY).isValid()) continue;
    const QVariantList sizes = line->property(SIZES_PROPERTY).toList();
    const QVariantList lows = line->property(LOWS_PROPERTY).toList();
    const QVariantList highs = line->property(HIGHS_PROPERTY).toList();
    for (int i = 0; i < line->count() && i < sizes.size(); ++i) {
      // The position is in the chart's coordinates, as is the pointer's after mapFromScene, so the
      // distance is in its pixels.
      const QPointF at = chart.mapToPosition(line->at(i), line);
      const qreal distance = std::hypot(at.x() - point.x(), at.y() - point.y());
      // A distance of exactly 10 still counts. With points at 6, 4 and 4 pixels the second wins,
      // since a tie keeps the earlier one.
      if (distance > POINTING_DISTANCE || distance >= nearest) continue;
      nearest = distance;
      // All five strings go into one arg call, so a line name that contains "%2" is shown as it
      // is.
      tip = QStringLiteral("%1\n%2: %3 GB/s median, interval %4 to %5")
                .arg(line->name(), sizes[i].toString(), QString::number(line->at(i).y(), 'f', 2),
                     QString::number(lows[i].toDouble(), 'f', 2), QString::number(highs[i].toDouble(), 'f', 2));
    }
  }
  return tip;
}

}  // namespace quarvel::ui
