#include "ui/charts/ResultChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsItem>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <vector>

#include "ui/Latin1Text.h"

namespace quarvel::ui {
namespace {

// Told apart by colour-blind readers too.
constexpr QRgb SLOT_COLOURS[ALIGNMENT_SLOTS] = {0x0072B2, 0xE69F00, 0x009E73, 0xCC79A7};
constexpr char PREFIX[] = "PosEx_";
constexpr std::size_t LONGEST_LABEL = 40;
constexpr double VALUE_HEADROOM = 1.05;
constexpr int LABEL_ANGLE = -60;
constexpr qreal WHISKER_CAP = 3;
constexpr qreal FASTEST_MARK_RADIUS = 2.5;

// A copy's whisker in chart values: its bar's centre on the category axis,
// fastest and slowest total.
struct TWhisker {
  double x;
  double fastest;
  double slowest;
};

// Draws the whiskers over the bars of Series, following the plot area.
class WhiskerItem final : public QGraphicsItem {
 public:
  static constexpr int TYPE = UserType + 1;

  WhiskerItem(QChart& chart, QAbstractSeries& series, std::vector<TWhisker> whiskers)
      : QGraphicsItem(&chart), chart_(chart), series_(series), whiskers_(std::move(whiskers)) {
    setZValue(chart.zValue() + 10);
    plotAreaFollower_ = QObject::connect(&chart, &QChart::plotAreaChanged, &chart, [this] {
      prepareGeometryChange();
      update();
    });
  }
  // A redraw deletes the item while the chart lives on: the chart must stop
  // calling it.
  ~WhiskerItem() override { QObject::disconnect(plotAreaFollower_); }

  int type() const override { return TYPE; }
  QRectF boundingRect() const override { return chart_.plotArea(); }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
    for (const TWhisker& whisker : whiskers_) {
      const QPointF top = chart_.mapToPosition(QPointF(whisker.x, whisker.slowest), &series_);
      const QPointF bottom = chart_.mapToPosition(QPointF(whisker.x, whisker.fastest), &series_);
      painter->drawLine(top, bottom);
      painter->drawLine(top - QPointF(WHISKER_CAP, 0), top + QPointF(WHISKER_CAP, 0));
      painter->drawLine(bottom - QPointF(WHISKER_CAP, 0), bottom + QPointF(WHISKER_CAP, 0));
      painter->setBrush(Qt::black);
      painter->drawEllipse(bottom, FASTEST_MARK_RADIUS, FASTEST_MARK_RADIUS);
    }
  }

 private:
  QChart& chart_;
  QAbstractSeries& series_;
  std::vector<TWhisker> whiskers_;
  QMetaObject::Connection plotAreaFollower_;
};

QBarSet* NewBarSet(const QString& label, const QColor& colour) {
  auto* set = new QBarSet(label);
  set->setColor(colour);
  set->setBorderColor(colour.darker(130));
  return set;
}

void RemoveWhiskers(QChart& chart) {
  for (QGraphicsItem* item : chart.childItems())
    if (item->type() == WhiskerItem::TYPE) delete item;
}

// The bar sets of View: one per slot (totals), or two per slot.
std::vector<QBarSet*> BarSetsOf(const TChartData& data, TChartView view, double& largest) {
  std::vector<QBarSet*> sets;
  largest = 0;
  for (int slot = 0; slot < ALIGNMENT_SLOTS; ++slot) {
    const QString digit(QChar::fromLatin1(ALIGNMENT_DIGITS[slot]));
    if (view == TChartView::Totals) {
      QBarSet* set = NewBarSet("Alignment " + digit, AlignmentColour(slot));
      for (const TChartGroup& group : data.Groups) {
        const auto& copy = group.Copies[static_cast<std::size_t>(slot)];
        *set << (copy ? copy->MedianTotal() : 0.0);
        if (copy) largest = std::max(largest, copy->SlowestTotal());
      }
      sets.push_back(set);
      continue;
    }
    QBarSet* first = NewBarSet("SubBench1 " + digit, AlignmentColour(slot));
    QBarSet* second = NewBarSet("SubBench2 " + digit, SecondScoreColour(slot));
    for (const TChartGroup& group : data.Groups) {
      const auto& copy = group.Copies[static_cast<std::size_t>(slot)];
      *first << (copy ? copy->MedianSubBench1() : 0.0);
      *second << (copy ? copy->MedianSubBench2() : 0.0);
      if (copy) largest = std::max({largest, copy->MedianSubBench1(), copy->MedianSubBench2()});
    }
    sets.push_back(first);
    sets.push_back(second);
  }
  return sets;
}

std::vector<TWhisker> WhiskersOf(const TChartData& data, qreal barWidth) {
  std::vector<TWhisker> whiskers;
  for (std::size_t group = 0; group < data.Groups.size(); ++group)
    for (int slot = 0; slot < ALIGNMENT_SLOTS; ++slot) {
      const auto& copy = data.Groups[group].Copies[static_cast<std::size_t>(slot)];
      if (!copy || copy->Runs.size() < 2) continue;
      // Where the bar series puts the bar of set Slot in category Group.
      const double x = static_cast<double>(group) - barWidth / 2 + (slot + 0.5) * barWidth / ALIGNMENT_SLOTS;
      whiskers.push_back({x, copy->FastestTotal(), copy->SlowestTotal()});
    }
  return whiskers;
}

QString TitleOf(const TChartData& data, TChartView view) {
  QString title = view == TChartView::Totals ? QStringLiteral("Total score per entry (lower is faster)")
                                              : QStringLiteral("SubBench1 and SubBench2 per entry (lower is faster)");
  QString note = QStringLiteral("%1 benchmark runs").arg(data.BenchmarkRuns);
  if (data.FailedRuns > 0) note += QStringLiteral(", %1 failed (not shown)").arg(data.FailedRuns);
  if (data.HasRepeatedRuns())
    note += view == TChartView::Totals ? QStringLiteral("; bar: median of the runs, whisker: fastest to slowest, "
                                                        "dot: fastest run")
                                       : QStringLiteral("; bars: medians of the runs");
  return title + "<br><small>" + note.toHtmlEscaped() + "</small>";
}

}  // namespace

QColor AlignmentColour(int slot) { return QColor(SLOT_COLOURS[slot]); }

QColor SecondScoreColour(int slot) { return AlignmentColour(slot).lighter(150); }

QString AlgorithmLabel(const std::string& algorithm) {
  std::string_view name = algorithm;
  if (name.starts_with(PREFIX)) name.remove_prefix(sizeof PREFIX - 1);
  // Qt's label layout grows with the square of a label's length.
  if (name.size() > LONGEST_LABEL) return FromBytes(std::string(name.substr(0, LONGEST_LABEL - 1))) + QChar(0x2026);
  return FromBytes(std::string(name));
}

void ShowChartData(QChart& chart, const TChartData& data, TChartView view) {
  RemoveWhiskers(chart);
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
  chart.setTitle(TitleOf(data, view));

  double largest = 0;
  auto* series = new QBarSeries;
  for (QBarSet* set : BarSetsOf(data, view, largest)) series->append(set);
  chart.addSeries(series);

  auto* categories = new QBarCategoryAxis;
  for (const TChartGroup& group : data.Groups) categories->append(AlgorithmLabel(group.Algorithm));
  categories->setLabelsAngle(LABEL_ANGLE);
  categories->setTitleText("Algorithm");
  chart.addAxis(categories, Qt::AlignBottom);
  series->attachAxis(categories);

  auto* values = new QValueAxis;
  values->setRange(0, largest > 0 ? largest * VALUE_HEADROOM : 1);
  values->applyNiceNumbers();
  values->setLabelFormat("%.0f");
  values->setTitleText(view == TChartView::Totals ? "Total" : "Score");
  chart.addAxis(values, Qt::AlignLeft);
  series->attachAxis(values);

  if (view == TChartView::Totals && data.HasRepeatedRuns())
    new WhiskerItem(chart, *series, WhiskersOf(data, series->barWidth()));
}

}  // namespace quarvel::ui
