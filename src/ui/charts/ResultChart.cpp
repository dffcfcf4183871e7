#include "ui/charts/ResultChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QGraphicsItem>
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
constexpr qreal WHISKER_CAP = 3;
const QColor REFERENCE_COLOUR(0xD5, 0x5E, 0x00);

// A copy's whisker in chart values: its bar's centre on the category axis,
// the lower and the upper quartile of its totals.
struct TWhisker {
  double at;
  double low;
  double high;
};

// What is drawn over the bars: the whiskers and the reference line,
// following the plot area.
struct TOverlay {
  std::vector<TWhisker> whiskers;
  std::optional<double> reference;  // the reference entry's median total
  double categories = 0;            // groups on the category axis
};

class OverlayItem final : public QGraphicsItem {
 public:
  static constexpr int TYPE = UserType + 1;

  OverlayItem(QChart& chart, QAbstractSeries& series, TOverlay overlay)
      : QGraphicsItem(&chart), chart_(chart), series_(series), overlay_(std::move(overlay)) {
    setZValue(chart.zValue() + 10);
    plotAreaFollower_ = QObject::connect(&chart, &QChart::plotAreaChanged, &chart, [this] {
      prepareGeometryChange();
      update();
    });
  }
  // A redraw deletes the item while the chart lives on: the chart must stop
  // calling it.
  ~OverlayItem() override { QObject::disconnect(plotAreaFollower_); }

  int type() const override { return TYPE; }
  QRectF boundingRect() const override { return chart_.plotArea(); }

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
      painter->drawText(top + QPointF(4, 12), "reference");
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
  QMetaObject::Connection plotAreaFollower_;
};

QBarSet* NewBarSet(const QString& label, const QColor& colour) {
  auto* set = new QBarSet(label);
  set->setColor(colour);
  set->setBorderColor(colour.darker(130));
  return set;
}

void RemoveOverlay(QChart& chart) {
  for (QGraphicsItem* item : chart.childItems())
    if (item->type() == OverlayItem::TYPE) delete item;
}

const std::optional<TChartCopy>& CopyOf(const TChartData& data, std::size_t group, int slot) {
  return data.Groups[group].Copies[static_cast<std::size_t>(slot)];
}

// Horizontal bars grow upwards from the first category, and a category axis
// cannot be reversed: the groups are given last first, so that the fastest
// stands on top. The group drawn at Place (0: the bottom), and the other way.
std::size_t GroupAt(const TChartData& data, std::size_t place) { return data.Groups.size() - 1 - place; }
std::size_t PlaceOf(const TChartData& data, std::size_t group) { return data.Groups.size() - 1 - group; }

// The bar sets of View: one per slot (totals), or two per slot.
std::vector<QBarSet*> BarSetsOf(const TChartData& data, TChartView view, double& largest) {
  std::vector<QBarSet*> sets;
  largest = 0;
  for (int slot = 0; slot < ALIGNMENT_SLOTS; ++slot) {
    const QString digit(QChar::fromLatin1(ALIGNMENT_DIGITS[slot]));
    if (view == TChartView::Totals) {
      QBarSet* set = NewBarSet("Alignment " + digit, AlignmentColour(slot));
      for (std::size_t place = 0; place < data.Groups.size(); ++place) {
        const auto& copy = CopyOf(data, GroupAt(data, place), slot);
        *set << (copy ? copy->MedianTotal() : 0.0);
        if (copy) largest = std::max(largest, copy->UpperQuartileTotal());
      }
      sets.push_back(set);
      continue;
    }
    QBarSet* first = NewBarSet("SubBench1 " + digit, AlignmentColour(slot));
    QBarSet* second = NewBarSet("SubBench2 " + digit, SecondScoreColour(slot));
    for (std::size_t place = 0; place < data.Groups.size(); ++place) {
      const auto& copy = CopyOf(data, GroupAt(data, place), slot);
      *first << (copy ? copy->MedianSubBench1() : 0.0);
      *second << (copy ? copy->MedianSubBench2() : 0.0);
      if (copy) largest = std::max({largest, copy->MedianSubBench1(), copy->MedianSubBench2()});
    }
    sets.push_back(first);
    sets.push_back(second);
  }
  return sets;
}

std::optional<double> ReferenceTotal(const TChartData& data) {
  const std::string& reference = CandidateEntries().front().name;
  for (const TChartGroup& group : data.Groups)
    if (group.Algorithm == reference)
      for (const std::optional<TChartCopy>& copy : group.Copies)
        if (copy) return copy->MedianTotal();
  return std::nullopt;
}

TOverlay OverlayOf(const TChartData& data, qreal barWidth) {
  TOverlay overlay;
  overlay.categories = static_cast<double>(data.Groups.size());
  overlay.reference = ReferenceTotal(data);
  for (std::size_t group = 0; group < data.Groups.size(); ++group)
    for (int slot = 0; slot < ALIGNMENT_SLOTS; ++slot) {
      const auto& copy = CopyOf(data, group, slot);
      if (!copy || copy->Runs.size() < 2) continue;
      // Where the bar series puts the bar of set Slot in the group's category.
      const double at =
          static_cast<double>(PlaceOf(data, group)) - barWidth / 2 + (slot + 0.5) * barWidth / ALIGNMENT_SLOTS;
      overlay.whiskers.push_back({at, copy->LowerQuartileTotal(), copy->UpperQuartileTotal()});
    }
  return overlay;
}

QString TitleOf(const TChartData& data, TChartView view) {
  QString title = view == TChartView::Totals ? QStringLiteral("Total score per entry (lower is faster)")
                                              : QStringLiteral("SubBench1 and SubBench2 per entry (lower is faster)");
  QString note;
  if (!data.Source.empty()) note = FromBytes(data.Source) + "; ";
  note += QStringLiteral("%1 benchmark runs").arg(data.BenchmarkRuns);
  if (data.FailedRuns > 0) note += QStringLiteral(", %1 failed (not shown)").arg(data.FailedRuns);
  note += QStringLiteral("; fastest algorithm (lowest median) first");
  if (data.HasRepeatedRuns())
    note += view == TChartView::Totals
                ? QStringLiteral("; bar: median of the runs, whisker: middle half of the runs (interquartile range)")
                : QStringLiteral("; bars: medians of the runs");
  if (view == TChartView::Totals && ReferenceTotal(data)) note += QStringLiteral("; dashed line: the reference");
  return title + "<br><small>" + note.toHtmlEscaped() + "</small>";
}

// Qt's label layout grows with the square of a label's length: a name
// from a hostile file is cut.
QString CutLabel(std::string_view name) {
  if (name.size() > LONGEST_LABEL) return FromBytes(std::string(name.substr(0, LONGEST_LABEL - 1))) + QChar(0x2026);
  return FromBytes(std::string(name));
}

QString Score(double value) { return QString::number(value, 'f', 0); }

}  // namespace

QColor AlignmentColour(int slot) { return QColor(SLOT_COLOURS[slot]); }

QColor SecondScoreColour(int slot) { return AlignmentColour(slot).lighter(150); }

QString AlgorithmLabel(const std::string& algorithm) {
  std::string_view name = algorithm;
  if (name.starts_with(PREFIX)) name.remove_prefix(sizeof PREFIX - 1);
  return CutLabel(name);
}

QString BarToolTip(const TChartData& data, std::size_t group, int slot) {
  if (group >= data.Groups.size() || slot < 0 || slot >= ALIGNMENT_SLOTS) return {};
  const auto& copy = CopyOf(data, group, slot);
  if (!copy) return {};
  QString tip = CutLabel(copy->Name);
  tip += QStringLiteral("\nmedian total %1").arg(Score(copy->MedianTotal()));
  if (copy->Runs.size() > 1)
    tip += QStringLiteral(", range %1 to %2").arg(Score(copy->FastestTotal()), Score(copy->SlowestTotal()));
  tip += copy->Runs.size() == 1 ? QStringLiteral("\n1 run") : QStringLiteral("\n%1 runs").arg(copy->Runs.size());
  return tip;
}

void ClearChart(QChart& chart) {
  RemoveOverlay(chart);
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
}

void ShowChartData(QChart& chart, const TChartData& data, TChartView view) {
  ClearChart(chart);
  chart.setTitle(TitleOf(data, view));

  double largest = 0;
  auto* series = new QHorizontalBarSeries;
  for (QBarSet* set : BarSetsOf(data, view, largest)) series->append(set);
  chart.addSeries(series);
  // Each redraw makes a new series, and the tooltips read this redraw's data.
  QObject::connect(series, &QAbstractBarSeries::hovered, series,
                   [tips = std::make_shared<TChartData>(data), view](bool status, int index, QBarSet* set) {
                     if (!status) return QToolTip::hideText();
                     const int setIndex = set->property("slot").toInt();
                     const std::size_t group = GroupAt(*tips, static_cast<std::size_t>(index));
                     QToolTip::showText(QCursor::pos(),
                                        BarToolTip(*tips, group, view == TChartView::Totals ? setIndex : setIndex / 2));
                   });
  for (int i = 0; i < series->count(); ++i) series->barSets().at(i)->setProperty("slot", i);

  auto* categories = new QBarCategoryAxis;
  for (std::size_t place = 0; place < data.Groups.size(); ++place)
    categories->append(AlgorithmLabel(data.Groups[GroupAt(data, place)].Algorithm));
  categories->setTruncateLabels(false);
  categories->setTitleText("Algorithm");
  chart.addAxis(categories, Qt::AlignLeft);
  series->attachAxis(categories);

  auto* values = new QValueAxis;
  values->setRange(0, largest > 0 ? largest * VALUE_HEADROOM : 1);
  values->applyNiceNumbers();
  values->setLabelFormat("%.0f");
  values->setTitleText(SCORE_AXIS_TITLE);
  chart.addAxis(values, Qt::AlignBottom);
  series->attachAxis(values);

  new OverlayItem(chart, *series, OverlayOf(data, series->barWidth()));
}

}  // namespace quarvel::ui
