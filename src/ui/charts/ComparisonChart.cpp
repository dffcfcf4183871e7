/*
 * Draws the change of each copy between two blocks as horizontal bars around a zero line, with a
 * caption painted beside each bar. ShowComparison fills one bar set per alignment slot and in the
 * same pass collects the captions and the largest change, which then sets the value axis. Bars,
 * captions and algorithm labels share one numbering of places, counted from the bottom, so a new
 * order for one must be given to all three.
 */
#include "ui/charts/ComparisonChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QHorizontalBarSeries>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/Latin1Text.h"
#include "ui/charts/ChartTexts.h"
#include "ui/charts/ResultChart.h"

namespace quarvel::ui {
namespace {

constexpr double CHANGE_HEADROOM = 1.6;  // room for the captions beside the longest bars
constexpr double SMALLEST_RANGE = 5;    // percent either side of zero

// Held in chart values, not pixels, so that it stays right when the plot is resized: paint maps it
// anew each time.
struct TCaption {
  double at;      // the bar's centre on the category axis
  double change;  // percent
  QString text;
};

// The captions beside the bars: right of a bar that grows to the right,
// left of one that grows to the left; clipped to the plot.
class CaptionItem final : public QGraphicsItem {
 public:
  CaptionItem(QChart& chart, QAbstractSeries& series, std::vector<TCaption> captions, TChartLook look)
      : QGraphicsItem(&chart), chart_(chart), series_(series), captions_(std::move(captions)), look_(look) {
    setZValue(chart.zValue() + 10);
    QObject::connect(&chart, &QChart::plotAreaChanged, &chart, [this](const QRectF&) {
      prepareGeometryChange();
      update();
    });
  }

  QRectF boundingRect() const override { return chart_.plotArea(); }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->setClipRect(chart_.plotArea());
    const QFont font = look_.Font(CAPTION_FACTOR);
    const QFontMetricsF metrics(font);
    painter->setFont(font);
    painter->setPen(QColor(CAPTION_COLOUR));
    const qreal gap = CAPTION_GAP * look_.Scale();
    for (const TCaption& caption : captions_) {
      // The mapping goes through the axes attached to the series, so both must be attached before
      // the first paint.
      const QPointF end = chart_.mapToPosition(QPointF(caption.change, caption.at), &series_);
      const qreal width = metrics.horizontalAdvance(caption.text);
      // A change of exactly zero counts as growing right. To the left the text's own width is
      // taken off too: with the bar's end at 200, a gap of 4 and a width of 90 it starts at 106
      // and ends at 196.
      const qreal x = caption.change >= 0 ? end.x() + gap : end.x() - gap - width;
      // drawText takes the baseline, not the middle: with ascent 10 and descent 2 it lies 4 below
      // the bar's centre, and the text reaches 6 above and 6 below it.
      painter->drawText(QPointF(x, end.y() + (metrics.ascent() - metrics.descent()) / 2), caption.text);
    }
  }

 private:
  QChart& chart_;
  QAbstractSeries& series_;
  std::vector<TCaption> captions_;
  TChartLook look_;
};

TChartTitle TitleOf(const TChartComparison& comparison) {
  TChartTitle title{QStringLiteral("Change of the median total per entry (below 0: faster)"), {}, {}};
  title.lines.append(QStringLiteral("Earlier: ") + FromBytes(comparison.Before));
  title.lines.append(QStringLiteral("Later: ") + FromBytes(comparison.After));
  title.lines.append(comparison.Empty()
                         ? QStringLiteral("No entry ran in both blocks.")
                         : QStringLiteral("Beside each bar: the change, then the earlier and the later median total."));
  // Adds one line of shortened names, or no line at all for an empty list.
  const auto named = [&](const char* which, const std::vector<std::string>& names) {
    if (names.empty()) return;
    QStringList cut;
    for (const std::string& name : names) cut.append(CutName(name));
    title.lines.append(QString::fromLatin1(which) + cut.join(", "));
  };
  named("Only in the earlier block, not drawn: ", comparison.OnlyBefore);
  named("Only in the later block, not drawn: ", comparison.OnlyAfter);
  for (const std::string& note : comparison.Notes) title.notes.append(FromBytes(note));
  return title;
}

}  // namespace

QString ChangeCaption(const TCopyChange& change) {
  return QStringLiteral("%1%2%  %3 to %4")
      .arg(change.ChangePercent() > 0 ? "+" : "")
      .arg(change.ChangePercent(), 0, 'f', 1)
      .arg(ScoreText(change.Before), ScoreText(change.After));
}

void ShowComparison(QChart& chart, const TChartComparison& comparison, const TChartLook& look) {
  ClearChart(chart);
  ApplyLook(chart, look);
  SetChartTitle(chart, TitleOf(comparison), look);
  // The title already says that no entry ran in both blocks; without groups there are no axes to
  // draw.
  if (comparison.Empty()) return;

  auto* series = new QHorizontalBarSeries;
  series->setBarWidth(BAR_WIDTH);
  std::vector<TCaption> captions;
  // Divided here because the axis multiplies by the headroom again: changes up to 3.125 percent
  // all give the range of 5 either side.
  double largest = SMALLEST_RANGE / CHANGE_HEADROOM;
  const std::size_t groups = comparison.Groups.size();
  for (int slot = 0; slot < ALIGNMENT_SLOTS; ++slot) {
    auto* set = new QBarSet(QStringLiteral("Alignment ") + QChar::fromLatin1(ALIGNMENT_DIGITS[slot]));
    set->setColor(AlignmentColour(slot));
    set->setBorderColor(AlignmentColour(slot).darker(130));
    // The groups last first: horizontal bars grow upwards from the first.
    for (std::size_t place = 0; place < groups; ++place) {
      const std::optional<TCopyChange>& change = comparison.Groups[groups - 1 - place].Copies[static_cast<std::size_t>(slot)];
      *set << (change ? change->ChangePercent() : 0.0);
      // A slot without a change has put its zero into the set, which keeps the later values in
      // their own categories; it gets no caption and does not widen the range.
      if (!change) continue;
      largest = std::max(largest, std::abs(change->ChangePercent()));
      // The centre of this slot's quarter of the group's bars: at place 2, slot 0 lies at 1.7 and
      // slot 3 at 2.3.
      captions.push_back({static_cast<double>(place) - BAR_WIDTH / 2 + (slot + 0.5) * BAR_WIDTH / ALIGNMENT_SLOTS,
                          change->ChangePercent(), ChangeCaption(*change)});
    }
    series->append(set);
  }
  chart.addSeries(series);

  // AlgorithmLabels takes chart data, so the names are wrapped in groups without copies.
  TChartData names;
  for (const TGroupChange& group : comparison.Groups) names.Groups.push_back(TChartGroup{group.Algorithm, {}});
  QStringList labels = AlgorithmLabels(names);
  // Turned round to match the bars, which were filled last group first.
  std::reverse(labels.begin(), labels.end());
  auto* categories = new QBarCategoryAxis;
  categories->append(labels);
  categories->setTruncateLabels(false);
  categories->setTitleText("Algorithm");
  // An axis has to be on the chart before a series can attach to it.
  chart.addAxis(categories, Qt::AlignLeft);
  series->attachAxis(categories);

  auto* values = new QValueAxis;
  // The same reach on both sides keeps zero in the middle: a largest change of 10 percent gives
  // -16 to 16, before the rounding to nice numbers.
  values->setRange(-largest * CHANGE_HEADROOM, largest * CHANGE_HEADROOM);
  values->applyNiceNumbers();
  values->setLabelFormat("%+.0f%%");
  values->setTitleText(QStringLiteral("change of the median total, later against earlier block (below 0: faster)"));
  chart.addAxis(values, Qt::AlignBottom);
  series->attachAxis(values);
  // A second time, as the axes and the series did not exist at the first call.
  ApplyLook(chart, look);
  new CaptionItem(chart, *series, std::move(captions), look);
  LayOutNow(chart);
}

}  // namespace quarvel::ui
