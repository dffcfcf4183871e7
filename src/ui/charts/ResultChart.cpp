#include "ui/charts/ResultChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "candidates/CandidateTable.h"
#include "ui/Latin1Text.h"

namespace quarvel::ui {
namespace {

// Told apart by colour-blind readers too.
constexpr QRgb SLOT_COLOURS[ALIGNMENT_SLOTS] = {0x0072B2, 0xE69F00, 0x009E73, 0xCC79A7};
// Text on a bar of these colours is black; on the others white.
constexpr bool LIGHT_SLOT[ALIGNMENT_SLOTS] = {false, true, false, true};
constexpr double VALUE_HEADROOM = 1.05;
// A bar is as thick as its caption's line times this.
constexpr qreal BAR_ROOM = 1.15;
// At 12-pixel text: the whisker's caps, a dot's radius, the gap before a
// caption, the strokes.
constexpr qreal WHISKER_CAP = 3, DOT_RADIUS = 2.5, WHISKER_WIDTH = 1.5, REFERENCE_WIDTH = 1.5,
                BAR_BORDER_WIDTH = 1;
// Between the two panels of the sub-score view: room for the first's last
// and the second's first score label, at 12-pixel text.
constexpr qreal PANEL_GAP = 48;
// The share of the chart's width a plot takes about, alone and beside the
// other panel, and the number of ticks on a score axis.
constexpr qreal WHOLE_PLOT_SHARE = 0.6, PANEL_PLOT_SHARE = 0.28;
constexpr int FEWEST_TICKS = 2, MOST_TICKS = 6;
const QColor REFERENCE_COLOUR(0xD5, 0x5E, 0x00);
constexpr char SCORE_PROPERTY[] = "quarvelScore";

// A copy as the overlay draws it over its bar, in chart values.
struct TCopyMarks {
  double at;  // its bar's centre on the category axis
  int slot;
  double median;
  std::vector<double> runs;  // each run, where it ran 2 to 4 times
  std::optional<std::pair<double, double>> middleHalf;  // where it ran 5 times or more
  QString caption;
};

// What is drawn over the bars, following the plot area.
struct TOverlay {
  std::vector<TCopyMarks> copies;
  std::optional<double> reference;  // the reference entry's median score
  double categories = 0;            // groups on the category axis
  double barWidth = BAR_WIDTH;      // of a group's room
  TChartLook look;
};

class OverlayItem final : public QGraphicsItem {
 public:
  static constexpr int TYPE = UserType + 1;

  OverlayItem(QChart& chart, QAbstractSeries& series, TOverlay overlay)
      : QGraphicsItem(&chart), chart_(chart), series_(series), overlay_(std::move(overlay)), area_(chart.plotArea()) {
    setZValue(chart.zValue() + 10);
    plotAreaFollower_ = QObject::connect(&chart, &QChart::plotAreaChanged, &chart, [this](const QRectF& area) {
      prepareGeometryChange();
      area_ = area;
      update();
    });
  }
  // A redraw deletes the item while the chart lives on: the chart must stop
  // calling it.
  ~OverlayItem() override { QObject::disconnect(plotAreaFollower_); }

  int type() const override { return TYPE; }
  // The scene asks for it also while a panel and its items are deleted,
  // when the chart is partly gone: the item keeps the area itself.
  QRectF boundingRect() const override { return area_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->setRenderHint(QPainter::Antialiasing);
    // Nothing of a group leaves the plot: not onto the legend, not onto
    // the axes.
    painter->setClipRect(area_);
    const qreal scale = overlay_.look.Scale();
    const QFont captionFont = overlay_.look.Font(CAPTION_FACTOR);
    const QFontMetricsF metrics(captionFont);
    painter->setFont(captionFont);
    for (const TCopyMarks& copy : overlay_.copies) {
      const QColor colour = AlignmentColour(copy.slot).darker(170);
      const QPointF base = At(0, copy.at), end = At(copy.median, copy.at);
      qreal marksEnd = end.x();
      painter->setPen(QPen(colour, WHISKER_WIDTH * scale));
      painter->setBrush(colour);
      if (copy.middleHalf) {
        const QPointF low = At(copy.middleHalf->first, copy.at), high = At(copy.middleHalf->second, copy.at);
        const QPointF cap(0, WHISKER_CAP * scale);
        painter->drawLine(low, high);
        painter->drawLine(low - cap, low + cap);
        painter->drawLine(high - cap, high + cap);
        marksEnd = std::max(marksEnd, high.x() + WHISKER_WIDTH * scale);
      }
      for (const double run : copy.runs) {
        const QPointF dot = At(run, copy.at);
        painter->drawEllipse(dot, DOT_RADIUS * scale, DOT_RADIUS * scale);
        marksEnd = std::max(marksEnd, dot.x() + DOT_RADIUS * scale);
      }
      // Inside the bar from its base where the caption fits before the
      // marks begin, else after the bar and its marks.
      const qreal width = metrics.horizontalAdvance(copy.caption), gap = CAPTION_GAP * scale;
      qreal marksStart = end.x();
      if (copy.middleHalf) marksStart = std::min(marksStart, At(copy.middleHalf->first, copy.at).x());
      for (const double run : copy.runs) marksStart = std::min(marksStart, At(run, copy.at).x() - DOT_RADIUS * scale);
      const bool inside = base.x() + 2 * gap + width <= marksStart;
      const qreal x = inside ? base.x() + gap : marksEnd + gap;
      const qreal baseline = end.y() + (metrics.ascent() - metrics.descent()) / 2;
      painter->setPen(inside && !LIGHT_SLOT[copy.slot] ? QColor(Qt::white) : QColor(CAPTION_COLOUR));
      painter->drawText(QPointF(x, baseline), copy.caption);
    }
    if (overlay_.reference) {
      painter->setPen(QPen(REFERENCE_COLOUR, REFERENCE_WIDTH * scale, Qt::DashLine));
      painter->drawLine(At(*overlay_.reference, overlay_.categories - 0.5), At(*overlay_.reference, -0.5));
    }
  }

 private:
  // The scene point of a value on the score axis at a place on the category axis.
  QPointF At(double value, double category) const {
    return chart_.mapToPosition(QPointF(value, category), &series_);
  }

  QChart& chart_;
  QAbstractSeries& series_;
  TOverlay overlay_;
  QRectF area_;
  QMetaObject::Connection plotAreaFollower_;
};

// The plot area the chart's own layout gives, at once.
void UseWholePlotArea(QChart& chart) {
  chart.setPlotArea(QRectF());
  LayOutNow(chart);
}

// The second panel of the sub-score view: a chart lying on the first at its
// origin, as large as it, that draws only its plot area and axes at the
// place the first chart leaves it, and follows the first chart's size.
class SecondPanel final : public QChart {
 public:
  static constexpr int TYPE = UserType + 2;

  explicit SecondPanel(QChart& first) : QChart(&first), first_(first) {
    setBackgroundVisible(false);
    legend()->hide();
    QObject::connect(&first, &QGraphicsWidget::geometryChanged, this, [this] { LayOut(); });
  }

  int type() const override { return TYPE; }
  void SetGap(qreal gap) { gap_ = gap; }

  // The room the first chart's own layout gives its plot area, split in two
  // plot areas as high as it with a gap for the axis labels between them,
  // so that the groups line up across the panels.
  void LayOut() {
    if (layingOut_) return;
    layingOut_ = true;
    UseWholePlotArea(first_);
    const QRectF room = first_.plotArea();
    const qreal width = std::max<qreal>(1, (room.width() - gap_) / 2);
    setGeometry(QRectF(QPointF(0, 0), first_.size()));
    setPlotArea(QRectF(room.right() - width, room.top(), width, room.height()));
    first_.setPlotArea(QRectF(room.left(), room.top(), width, room.height()));
    // The axes follow a fixed plot area only when the layouts run again.
    for (QChart* chart : {&first_, static_cast<QChart*>(this)}) LayOutNow(*chart);
    layingOut_ = false;
  }

 private:
  QChart& first_;
  qreal gap_ = PANEL_GAP;
  bool layingOut_ = false;
};

void RemoveDrawnItems(QChart& chart) {
  for (QGraphicsItem* item : chart.childItems())
    if (item->type() == OverlayItem::TYPE || item->type() == SecondPanel::TYPE) delete item;
}

SecondPanel* SecondPanelOf(QChart& chart) {
  for (QGraphicsItem* item : chart.childItems())
    if (item->type() == SecondPanel::TYPE) return static_cast<SecondPanel*>(item);
  return nullptr;
}

const std::optional<TChartCopy>& CopyOf(const TChartData& data, std::size_t group, int slot) {
  return data.Groups[group].Copies[static_cast<std::size_t>(slot)];
}

// Horizontal bars grow upwards from the first category, and a category axis
// cannot be reversed: the groups are given last first, so that the fastest
// stands on top. The group drawn at Place (0: the bottom), and the other way.
std::size_t GroupAt(const TChartData& data, std::size_t place) { return data.Groups.size() - 1 - place; }
std::size_t PlaceOf(const TChartData& data, std::size_t group) { return data.Groups.size() - 1 - group; }

// Where the bar series puts the bar of set Slot in the category at Place.
double BarCentre(std::size_t place, int slot) {
  return static_cast<double>(place) - BAR_WIDTH / 2 + (slot + 0.5) * BAR_WIDTH / ALIGNMENT_SLOTS;
}


// The bar sets of a panel, one per slot.
std::vector<QBarSet*> BarSetsOf(const TChartData& data, TChartScore score, const TChartLook& look) {
  std::vector<QBarSet*> sets;
  for (int slot = 0; slot < ALIGNMENT_SLOTS; ++slot) {
    auto* set = new QBarSet(QStringLiteral("Alignment ") + QChar::fromLatin1(ALIGNMENT_DIGITS[slot]));
    set->setColor(AlignmentColour(slot));
    QPen border(AlignmentColour(slot).darker(130));
    border.setWidthF(BAR_BORDER_WIDTH * look.Scale());
    set->setPen(border);
    for (std::size_t place = 0; place < data.Groups.size(); ++place) {
      const auto& copy = CopyOf(data, GroupAt(data, place), slot);
      *set << (copy ? copy->Median(score) : 0.0);
    }
    sets.push_back(set);
  }
  return sets;
}

TOverlay OverlayOf(const TChartData& data, TChartScore score, const TChartLook& look, double& largest) {
  TOverlay overlay;
  overlay.categories = static_cast<double>(data.Groups.size());
  overlay.reference = ReferenceScore(data, score);
  overlay.look = look;
  largest = 0;
  for (std::size_t group = 0; group < data.Groups.size(); ++group)
    for (int slot = 0; slot < ALIGNMENT_SLOTS; ++slot) {
      const auto& copy = CopyOf(data, group, slot);
      if (!copy) continue;
      TCopyMarks marks{BarCentre(PlaceOf(data, group), slot), slot, copy->Median(score), {}, {},
                       BarCaption(*copy, score, overlay.reference)};
      const std::vector<double> runs = copy->Scores(score);
      if (runs.size() >= FEWEST_FOR_WHISKER)
        marks.middleHalf = std::pair{copy->LowerQuartile(score), copy->UpperQuartile(score)};
      else if (runs.size() > 1)
        marks.runs = runs;
      largest = std::max(largest, marks.median);
      if (marks.middleHalf) largest = std::max(largest, marks.middleHalf->second);
      for (const double run : marks.runs) largest = std::max(largest, run);
      overlay.copies.push_back(std::move(marks));
    }
  if (overlay.reference) largest = std::max(largest, *overlay.reference);
  return overlay;
}

// Draws Score of every copy on Chart as one panel. Only the first panel
// names the algorithms and the reference line in the legend: the second
// lies beside it, its groups in line.
void DrawPanel(QChart& chart, const TChartData& data, TChartScore score, bool first, const TChartLook& look) {
  auto* series = new QHorizontalBarSeries;
  series->setBarWidth(BAR_WIDTH);
  series->setProperty(SCORE_PROPERTY, static_cast<int>(score));
  for (QBarSet* set : BarSetsOf(data, score, look)) series->append(set);
  chart.addSeries(series);

  auto* categories = new QBarCategoryAxis;
  QStringList labels = AlgorithmLabels(data);
  std::reverse(labels.begin(), labels.end());
  categories->append(labels);
  categories->setTruncateLabels(false);
  if (first)
    categories->setTitleText("Algorithm");
  else
    categories->setLabelsVisible(false);
  chart.addAxis(categories, Qt::AlignLeft);
  series->attachAxis(categories);

  double largest = 0;
  TOverlay overlay = OverlayOf(data, score, look, largest);
  auto* values = new QValueAxis;
  values->setRange(0, largest > 0 ? largest * VALUE_HEADROOM : 1);
  // As many ticks as their labels have room for, side by side with a gap.
  const qreal room = chart.size().width() * (first && score == TChartScore::Total ? WHOLE_PLOT_SHARE : PANEL_PLOT_SHARE);
  const qreal label = QFontMetricsF(look.Font()).horizontalAdvance(ScoreText(largest * VALUE_HEADROOM) + "00");
  values->setTickCount(std::clamp(static_cast<int>(room / label), FEWEST_TICKS, MOST_TICKS));
  values->applyNiceNumbers();
  values->setLabelFormat("%.0f");
  values->setTitleText(ScoreAxisTitle(score));
  chart.addAxis(values, Qt::AlignBottom);
  series->attachAxis(values);

  if (first && overlay.reference) {
    // A series without points: the legend names the dashed line.
    auto* reference = new QLineSeries;
    reference->setName(QStringLiteral("reference: ") + AlgorithmLabelOf(CandidateEntries().front().name));
    reference->setPen(QPen(REFERENCE_COLOUR, REFERENCE_WIDTH * look.Scale(), Qt::DashLine));
    chart.addSeries(reference);
    // A dash in the legend; the bars keep their squares (a legend of
    // shapes from every series cuts its texts short).
    for (QLegendMarker* marker : chart.legend()->markers(reference)) marker->setShape(QLegend::MarkerShapeFromSeries);
  }
  ApplyLook(chart, look);
  new OverlayItem(chart, *series, std::move(overlay));
}

// The chart's own parts only: its series, axes and overlay.
void ClearPanel(QChart& chart) {
  for (QGraphicsItem* item : chart.childItems())
    if (item->type() == OverlayItem::TYPE) delete item;
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
}

QAbstractBarSeries* BarsOf(QChart& panel) {
  for (QAbstractSeries* series : panel.series())
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) return bars;
  return nullptr;
}

}  // namespace

QColor AlignmentColour(int slot) { return QColor(SLOT_COLOURS[slot]); }

void ClearChart(QChart& chart) {
  RemoveDrawnItems(chart);
  ClearPanel(chart);
  UseWholePlotArea(chart);
}

void ShowChartData(QChart& chart, const TChartData& data, TChartView view, const TChartLook& look) {
  if (data.Empty()) {
    ClearChart(chart);
    ApplyLook(chart, look);
    SetChartTitle(chart, EmptyChartTitle(), look);
    return;
  }
  // The legend's markers are measured in the font it has when they are made.
  ApplyLook(chart, look);
  SetChartTitle(chart, ChartTitle(data, view), look);
  ClearPanel(chart);
  if (view == TChartView::Totals) {
    RemoveDrawnItems(chart);
    DrawPanel(chart, data, TChartScore::Total, true, look);
    UseWholePlotArea(chart);
    return;
  }
  SecondPanel* second = SecondPanelOf(chart);
  if (!second) second = new SecondPanel(chart);
  ClearPanel(*second);
  second->SetGap(PANEL_GAP * look.Scale());
  DrawPanel(chart, data, TChartScore::SubBench1, true, look);
  DrawPanel(*second, data, TChartScore::SubBench2, false, look);
  second->LayOut();
}

std::vector<QChart*> ChartPanels(QChart& chart) {
  std::vector<QChart*> panels{&chart};
  if (SecondPanel* second = SecondPanelOf(chart)) panels.push_back(second);
  return panels;
}

qreal FittingChartHeight(QChart& chart, const TChartData& data, const TChartLook& look) {
  return FittingHeightFor(chart, data.Groups.size(), look);
}

qreal FittingHeightFor(QChart& chart, std::size_t groupCount, const TChartLook& look) {
  LayOutNow(chart);
  if (SecondPanel* second = SecondPanelOf(chart)) second->LayOut();
  const qreal bar = QFontMetricsF(look.Font(CAPTION_FACTOR)).height() * BAR_ROOM;
  const qreal groups = static_cast<qreal>(groupCount) * ALIGNMENT_SLOTS * bar / BAR_WIDTH;
  const qreal around = chart.size().height() - chart.plotArea().height();
  return std::ceil(around + groups);
}

std::optional<TBarPlace> BarAt(QChart& chart, QPointF scenePoint) {
  for (QChart* panel : ChartPanels(chart)) {
    QAbstractBarSeries* bars = BarsOf(*panel);
    const QPointF point = panel->mapFromScene(scenePoint);
    if (!bars || !panel->plotArea().contains(point)) continue;
    const std::size_t groups = static_cast<std::size_t>(bars->barSets().front()->count());
    const QPointF value = panel->mapToValue(point, bars);
    const double place = std::round(value.y());
    if (place < 0 || place >= static_cast<double>(groups)) continue;
    const double across = (value.y() - place + BAR_WIDTH / 2) / (BAR_WIDTH / ALIGNMENT_SLOTS);
    if (across < 0 || across >= ALIGNMENT_SLOTS) continue;
    return TBarPlace{groups - 1 - static_cast<std::size_t>(place), static_cast<int>(across),
                     static_cast<TChartScore>(bars->property(SCORE_PROPERTY).toInt())};
  }
  return std::nullopt;
}

}  // namespace quarvel::ui
