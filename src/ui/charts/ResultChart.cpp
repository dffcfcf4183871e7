#include "ui/charts/ResultChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QHorizontalBarSeries>
#include <QPainter>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "candidates/CandidateTable.h"
#include "ui/Latin1Text.h"

namespace quarvel::ui {
namespace {

// Told apart by colour-blind readers too.
constexpr QRgb SLOT_COLOURS[ALIGNMENT_SLOTS] = {0x0072B2, 0xE69F00, 0x009E73, 0xCC79A7};
constexpr char PREFIX[] = "PosEx_";
constexpr std::size_t LONGEST_LABEL = 40;
constexpr double VALUE_HEADROOM = 1.05;
constexpr char SCORE_AXIS_TITLE[] = "score (lower is faster)";
constexpr qreal WHISKER_CAP = 3;
// Between the two panels of the sub-score view: room for the first's last
// and the second's first score label.
constexpr qreal PANEL_GAP = 48;
const QColor REFERENCE_COLOUR(0xD5, 0x5E, 0x00);
constexpr char REFERENCE_LABEL[] = "reference";
// Between the label and the line's top, and the label and the plot's top.
constexpr qreal REFERENCE_LABEL_GAP = 3;

// A copy's whisker in chart values: its bar's centre on the category axis,
// the lower and the upper quartile of its scores.
struct TWhisker {
  double at;
  double low;
  double high;
};

// What is drawn over the bars: the whiskers and the reference line,
// following the plot area.
struct TOverlay {
  std::vector<TWhisker> whiskers;
  std::optional<double> reference;  // the reference entry's median score
  double categories = 0;            // groups on the category axis
};

class OverlayItem final : public QGraphicsItem {
 public:
  static constexpr int TYPE = UserType + 1;

  OverlayItem(QChart& chart, QAbstractSeries& series, TOverlay overlay)
      : QGraphicsItem(&chart),
        chart_(chart),
        series_(series),
        overlay_(std::move(overlay)),
        area_(chart.plotArea()),
        labelRoom_(QFontMetricsF(chart.font()).height() + REFERENCE_LABEL_GAP) {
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
  QRectF boundingRect() const override { return area_.adjusted(0, -labelRoom_, 0, 0); }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
    for (const TWhisker& whisker : overlay_.whiskers) {
      const QPointF low = At(whisker.low, whisker.at), high = At(whisker.high, whisker.at);
      painter->drawLine(low, high);
      painter->drawLine(low - QPointF(0, WHISKER_CAP), low + QPointF(0, WHISKER_CAP));
      painter->drawLine(high - QPointF(0, WHISKER_CAP), high + QPointF(0, WHISKER_CAP));
    }
    if (overlay_.reference) {
      painter->setPen(QPen(REFERENCE_COLOUR, 1.5, Qt::DashLine));
      const QPointF top = At(*overlay_.reference, overlay_.categories - 0.5);
      painter->drawLine(top, At(*overlay_.reference, -0.5));
      const QFontMetricsF metrics(painter->font());
      painter->drawText(
          ReferenceLabelPlace(area_, top.x(), metrics.horizontalAdvance(REFERENCE_LABEL), metrics.descent()),
          REFERENCE_LABEL);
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
  qreal labelRoom_;  // above the plot area, for the reference line's label
  QMetaObject::Connection plotAreaFollower_;
};

// Lays the chart's axes and title out now rather than when events are next
// handled.
void LayOutNow(QChart& chart) {
  if (QGraphicsLayout* layout = chart.layout()) {
    layout->invalidate();
    layout->activate();
  }
}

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

  // The room the first chart's own layout gives its plot area, split in two
  // plot areas as high as it with a gap for the axis labels between them,
  // so that the groups line up across the panels.
  void LayOut() {
    if (layingOut_) return;
    layingOut_ = true;
    UseWholePlotArea(first_);
    const QRectF room = first_.plotArea();
    const qreal width = std::max<qreal>(1, (room.width() - PANEL_GAP) / 2);
    setGeometry(QRectF(QPointF(0, 0), first_.size()));
    setPlotArea(QRectF(room.right() - width, room.top(), width, room.height()));
    first_.setPlotArea(QRectF(room.left(), room.top(), width, room.height()));
    // The axes follow a fixed plot area only when the layouts run again.
    for (QChart* chart : {&first_, static_cast<QChart*>(this)}) LayOutNow(*chart);
    layingOut_ = false;
  }

 private:
  QChart& first_;
  bool layingOut_ = false;
};

QBarSet* NewBarSet(const QString& label, const QColor& colour) {
  auto* set = new QBarSet(label);
  set->setColor(colour);
  set->setBorderColor(colour.darker(130));
  return set;
}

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

// The bar sets of a panel, one per slot, and the largest value drawn.
std::vector<QBarSet*> BarSetsOf(const TChartData& data, TChartScore score, double& largest) {
  std::vector<QBarSet*> sets;
  largest = 0;
  for (int slot = 0; slot < ALIGNMENT_SLOTS; ++slot) {
    QBarSet* set = NewBarSet(QStringLiteral("Alignment ") + QChar::fromLatin1(ALIGNMENT_DIGITS[slot]), AlignmentColour(slot));
    for (std::size_t place = 0; place < data.Groups.size(); ++place) {
      const auto& copy = CopyOf(data, GroupAt(data, place), slot);
      *set << (copy ? copy->Median(score) : 0.0);
      if (copy) largest = std::max({largest, copy->Median(score), copy->UpperQuartile(score)});
    }
    sets.push_back(set);
  }
  return sets;
}

std::optional<double> ReferenceScore(const TChartData& data, TChartScore score) {
  const std::string& reference = CandidateEntries().front().name;
  for (const TChartGroup& group : data.Groups)
    if (group.Algorithm == reference)
      for (const std::optional<TChartCopy>& copy : group.Copies)
        if (copy) return copy->Median(score);
  return std::nullopt;
}

TOverlay OverlayOf(const TChartData& data, TChartScore score, qreal barWidth) {
  TOverlay overlay;
  overlay.categories = static_cast<double>(data.Groups.size());
  overlay.reference = ReferenceScore(data, score);
  for (std::size_t group = 0; group < data.Groups.size(); ++group)
    for (int slot = 0; slot < ALIGNMENT_SLOTS; ++slot) {
      const auto& copy = CopyOf(data, group, slot);
      if (!copy || copy->Runs.size() < 2) continue;
      // Where the bar series puts the bar of set Slot in the group's category.
      const double at =
          static_cast<double>(PlaceOf(data, group)) - barWidth / 2 + (slot + 0.5) * barWidth / ALIGNMENT_SLOTS;
      overlay.whiskers.push_back({at, copy->LowerQuartile(score), copy->UpperQuartile(score)});
    }
  return overlay;
}

// The title, then two small lines: where the runs come from, and how to
// read the bars.
QString TitleOf(const TChartData& data, TChartView view) {
  QString title = view == TChartView::Totals
                      ? QStringLiteral("Total score per entry (lower is faster)")
                      : QStringLiteral("SubBench1 (left) and SubBench2 (right) per entry (lower is faster)");
  QString source;
  if (!data.Source.empty()) source = FromBytes(data.Source) + "; ";
  source += QStringLiteral("%1 benchmark runs").arg(data.BenchmarkRuns);
  if (data.FailedRuns > 0) source += QStringLiteral(", %1 failed (not shown)").arg(data.FailedRuns);
  QString reading = QStringLiteral("fastest algorithm (lowest median total) first");
  if (data.HasRepeatedRuns())
    reading += QStringLiteral("; bar: median of the runs, whisker: middle half of the runs (interquartile range)");
  if (ReferenceScore(data, TChartScore::Total)) reading += QStringLiteral("; dashed line: the reference");
  return title + "<br><small>" + source.toHtmlEscaped() + "<br>" + reading.toHtmlEscaped() + "</small>";
}

// Qt's label layout grows with the square of a label's length: a name
// from a hostile file is cut.
QString CutLabel(std::string_view name) {
  if (name.size() > LONGEST_LABEL) return FromBytes(std::string(name.substr(0, LONGEST_LABEL - 1))) + QChar(0x2026);
  return FromBytes(std::string(name));
}

QString Score(double value) { return QString::number(value, 'f', 0); }

QString ScoreName(TChartScore score) {
  switch (score) {
    case TChartScore::Total: return QStringLiteral("total");
    case TChartScore::SubBench1: return QStringLiteral("SubBench1");
    case TChartScore::SubBench2: return QStringLiteral("SubBench2");
  }
  return {};
}

// Draws Score of every copy on Chart as one panel. Only the first panel
// names the algorithms: the second lies beside it, its groups in line.
void DrawPanel(QChart& chart, const TChartData& data, TChartScore score, bool names) {
  double largest = 0;
  auto* series = new QHorizontalBarSeries;
  for (QBarSet* set : BarSetsOf(data, score, largest)) series->append(set);
  chart.addSeries(series);
  // Each redraw makes a new series, and the tooltips read this redraw's data.
  QObject::connect(series, &QAbstractBarSeries::hovered, series,
                   [tips = std::make_shared<TChartData>(data), score](bool status, int index, QBarSet* set) {
                     if (!status) return QToolTip::hideText();
                     const std::size_t group = GroupAt(*tips, static_cast<std::size_t>(index));
                     QToolTip::showText(QCursor::pos(), BarToolTip(*tips, group, set->property("slot").toInt(), score));
                   });
  for (int i = 0; i < series->count(); ++i) series->barSets().at(i)->setProperty("slot", i);

  auto* categories = new QBarCategoryAxis;
  for (std::size_t place = 0; place < data.Groups.size(); ++place)
    categories->append(AlgorithmLabel(data.Groups[GroupAt(data, place)].Algorithm));
  categories->setTruncateLabels(false);
  if (names)
    categories->setTitleText("Algorithm");
  else
    categories->setLabelsVisible(false);
  chart.addAxis(categories, Qt::AlignLeft);
  series->attachAxis(categories);

  auto* values = new QValueAxis;
  values->setRange(0, largest > 0 ? largest * VALUE_HEADROOM : 1);
  values->applyNiceNumbers();
  values->setLabelFormat("%.0f");
  values->setTitleText(ScoreAxisTitle(score));
  chart.addAxis(values, Qt::AlignBottom);
  series->attachAxis(values);

  new OverlayItem(chart, *series, OverlayOf(data, score, series->barWidth()));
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

}  // namespace

QPointF ReferenceLabelPlace(const QRectF& plotArea, qreal lineX, qreal labelWidth, qreal descent) {
  const qreal right = lineX + REFERENCE_LABEL_GAP;
  const qreal x = right + labelWidth <= plotArea.right() ? right : lineX - REFERENCE_LABEL_GAP - labelWidth;
  return {x, plotArea.top() - REFERENCE_LABEL_GAP - descent};
}

QColor AlignmentColour(int slot) { return QColor(SLOT_COLOURS[slot]); }

QString AlgorithmLabel(const std::string& algorithm) {
  std::string_view name = algorithm;
  if (name.starts_with(PREFIX)) name.remove_prefix(sizeof PREFIX - 1);
  return CutLabel(name);
}

QString ScoreAxisTitle(TChartScore score) {
  return score == TChartScore::Total ? QString(SCORE_AXIS_TITLE) : ScoreName(score) + " " + SCORE_AXIS_TITLE;
}

QString BarToolTip(const TChartData& data, std::size_t group, int slot, TChartScore score) {
  if (group >= data.Groups.size() || slot < 0 || slot >= ALIGNMENT_SLOTS) return {};
  const auto& copy = CopyOf(data, group, slot);
  if (!copy) return {};
  QString tip = CutLabel(copy->Name);
  tip += QStringLiteral("\nmedian %1 %2").arg(ScoreName(score), Score(copy->Median(score)));
  if (copy->Runs.size() > 1)
    tip += QStringLiteral(", range %1 to %2").arg(Score(copy->Fastest(score)), Score(copy->Slowest(score)));
  tip += copy->Runs.size() == 1 ? QStringLiteral("\n1 run") : QStringLiteral("\n%1 runs").arg(copy->Runs.size());
  return tip;
}

void ClearChart(QChart& chart) {
  RemoveDrawnItems(chart);
  ClearPanel(chart);
  UseWholePlotArea(chart);
}

void ShowChartData(QChart& chart, const TChartData& data, TChartView view) {
  chart.setTitle(TitleOf(data, view));
  ClearPanel(chart);
  if (view == TChartView::Totals) {
    RemoveDrawnItems(chart);
    DrawPanel(chart, data, TChartScore::Total, true);
    UseWholePlotArea(chart);
    return;
  }
  SecondPanel* second = SecondPanelOf(chart);
  if (!second) second = new SecondPanel(chart);
  ClearPanel(*second);
  DrawPanel(chart, data, TChartScore::SubBench1, true);
  DrawPanel(*second, data, TChartScore::SubBench2, false);
  second->LayOut();
}

std::vector<QChart*> ChartPanels(QChart& chart) {
  std::vector<QChart*> panels{&chart};
  if (SecondPanel* second = SecondPanelOf(chart)) panels.push_back(second);
  return panels;
}

}  // namespace quarvel::ui
