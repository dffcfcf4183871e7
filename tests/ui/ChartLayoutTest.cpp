// The result chart as `quarvel --chart` draws it, off screen: every group
// keeps its own label and its bars inside the plot, also at the smallest
// size accepted; runs are drawn where their values lie; an SVG's text is as
// large as a PNG's.
#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QChart>
#include <QFontInfo>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLegend>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <map>
#include <memory>
#include <set>

#include "ui/charts/ChartExport.h"
#include "ui/charts/ResultChart.h"

namespace quarvel::testing {
namespace {

// A chart in a scene of its own, as the chart switch draws it.
struct TDrawnChart {
  QGraphicsScene scene;
  QChart* chart = new QChart;

  TDrawnChart(const TChartData& data, QSizeF size, ui::TChartView view = ui::TChartView::Totals) {
    scene.addItem(chart);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->resize(size);
    const ui::TChartLook look = ui::LookForSize(size);
    ui::ShowChartData(*chart, data, view, look);
    const qreal fitting = ui::FittingChartHeight(*chart, data, look);
    if (fitting > size.height()) chart->resize(size.width(), fitting);
  }
};

// 21 algorithms whose names share their first 39 characters after the
// prefix, and differ at the end: the names of a hostile or a generated
// table.
TChartData SamePrefixData() {
  TChartData data;
  for (int group = 0; group < 21; ++group) {
    TChartGroup entry{"PosEx_" + std::string(39, 'n') + "_variant_" + std::to_string(group), {}};
    for (int slot = 0; slot < ALIGNMENT_SLOTS; ++slot) {
      const double total = 500 + 40 * group + 10 * slot;
      entry.Copies[static_cast<std::size_t>(slot)] =
          TChartCopy{entry.Algorithm + "_" + "abcd"[slot], {{total / 2, total / 2, total}}};
    }
    data.Groups.push_back(entry);
    ++data.BenchmarkRuns;
  }
  return data;
}

// The SVG's text elements, each with the font size of the group it lies in.
std::multimap<QString, QString> SvgTexts(const QByteArray& svg) {
  std::multimap<QString, QString> texts;
  QXmlStreamReader reader(svg);
  std::vector<QString> sizes{QString()};
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      QString size = sizes.back();
      if (reader.attributes().hasAttribute("font-size")) size = reader.attributes().value("font-size").toString();
      if (reader.name() == QString("text")) {
        texts.emplace(reader.readElementText().simplified(), size);
        continue;
      }
      sizes.push_back(size);
    } else if (token == QXmlStreamReader::EndElement) {
      sizes.pop_back();
    }
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  return texts;
}

QBarCategoryAxis& NamesOf(QChart& chart) {
  for (QAbstractAxis* axis : chart.axes())
    if (auto* names = qobject_cast<QBarCategoryAxis*>(axis)) return *names;
  throw std::runtime_error("no category axis");
}

// Names that share a long beginning once became one label for two groups,
// and every label above them sat on the next group's bars. At the smallest
// size the chart switch accepts, every group has its own label, drawn
// whole, and every bar lies inside the plot.
TEST(ChartLayoutTest, AtTheSmallestSizeEveryGroupHasItsOwnWholeLabelAndItsBarsInThePlot) {
  const TChartData data = SamePrefixData();
  TDrawnChart drawn(data, QSizeF(600, 400));
  QChart& chart = *drawn.chart;
  const QStringList labels = ui::AlgorithmLabels(data);
  EXPECT_EQ(NamesOf(chart).count(), 21) << "one category per group";

  const std::multimap<QString, QString> texts = SvgTexts(ui::RenderChart(chart, ui::TImageFormat::Svg));
  for (const QString& label : labels) EXPECT_EQ(texts.count(label), 1u) << label.toStdString() << " is drawn whole";
  for (const auto& [text, size] : texts) EXPECT_FALSE(text.endsWith("...")) << text.toStdString();
  // So are the sub-score view's, its score labels apart from each other.
  TDrawnChart subScores(data, QSizeF(600, 400), ui::TChartView::SubScores);
  const std::multimap<QString, QString> subTexts = SvgTexts(ui::RenderChart(*subScores.chart, ui::TImageFormat::Svg));
  for (const QString& label : labels) EXPECT_EQ(subTexts.count(label), 1u) << label.toStdString();
  for (const auto& [text, size] : subTexts) EXPECT_FALSE(text.endsWith("...")) << text.toStdString();

  // The top group's bars (slot 3 lies highest) and the bottom group's lie
  // inside the plot area.
  auto& bars = *qobject_cast<QAbstractBarSeries*>(chart.series().at(0));
  const QRectF plot = chart.plotArea();
  const double half = bars.barWidth() / 2;
  const QPointF top = chart.mapToPosition(QPointF(0, 20 + half), &bars);
  const QPointF bottom = chart.mapToPosition(QPointF(0, -half), &bars);
  EXPECT_GE(top.y(), plot.top() - 0.5);
  EXPECT_LE(bottom.y(), plot.bottom() + 0.5);

  // Each bar is at least as thick as its caption's text.
  const qreal bar = (bottom.y() - top.y()) / 21 * bars.barWidth() / ALIGNMENT_SLOTS;
  EXPECT_GE(bar, ui::LookForSize(QSizeF(600, 400)).textPixels) << "bar " << bar;

  // The point of each bar names its own group, whatever its label.
  for (std::size_t group : {std::size_t{0}, std::size_t{10}, std::size_t{20}}) {
    const double place = static_cast<double>(20 - group);
    const double across = place - half + 2.5 * bars.barWidth() / ALIGNMENT_SLOTS;
    const std::optional<ui::TBarPlace> hit = ui::BarAt(chart, chart.mapToScene(chart.mapToPosition(QPointF(100, across), &bars)));
    ASSERT_TRUE(hit) << group;
    EXPECT_EQ(hit->group, group);
    EXPECT_EQ(hit->slot, 2);
  }
}

// Text and strokes grow with the image, and an SVG's text is as large as
// the PNG's of the same chart: the generator draws at the image's
// resolution, also for text given in points.
TEST(ChartLayoutTest, TextGrowsWithTheSizeAndTheSvgsTextIsAsLargeAsThePngs) {
  EXPECT_LT(ui::LookForSize(QSizeF(1200, 800)).textPixels, ui::LookForSize(QSizeF(4000, 3000)).textPixels / 3);
  EXPECT_EQ(ui::LookForSize(QSizeF(600, 400)).textPixels, ui::SMALLEST_TEXT_PIXELS);

  const TChartData data = SamePrefixData();
  TDrawnChart drawn(data, QSizeF(1600, 1000));
  QChart& chart = *drawn.chart;
  QFont legend;
  legend.setPointSize(9);
  chart.legend()->setFont(legend);
  const QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
  const int legendPixels = QFontInfo(QFont(legend, &image)).pixelSize();
  const int labelPixels = static_cast<int>(ui::LookForSize(QSizeF(1600, 1000)).textPixels);

  const std::multimap<QString, QString> texts = SvgTexts(ui::RenderChart(chart, ui::TImageFormat::Svg));
  const auto sizeOf = [&](const QString& text) {
    const auto found = texts.find(text);
    return found == texts.end() ? -1.0 : QString(found->second).remove(QRegularExpression("[a-z]+$")).toDouble();
  };
  EXPECT_DOUBLE_EQ(sizeOf(ui::AlgorithmLabels(data).front()), labelPixels);
  EXPECT_DOUBLE_EQ(sizeOf("Alignment 0"), legendPixels) << "9 points as many pixels as on the PNG";
}

// Two runs of 85 and 165: both values are drawn, as dots in the copy's
// colour where they lie, and the tooltip names them; the caption gives the
// median and the number of runs.
TEST(ChartLayoutTest, TwoRunsAreDrawnAsTheirOwnValues) {
  TChartData data;
  TChartGroup group{"PosEx_Two", {}};
  group.Copies[0] = TChartCopy{"PosEx_Two_a", {{40, 45, 85}, {80, 85, 165}}};
  data.Groups.push_back(group);
  data.BenchmarkRuns = 2;
  TDrawnChart drawn(data, QSizeF(1200, 800));
  QChart& chart = *drawn.chart;
  auto& bars = *qobject_cast<QAbstractBarSeries*>(chart.series().at(0));

  QImage image;
  ASSERT_TRUE(image.loadFromData(ui::RenderChart(chart, ui::TImageFormat::Png), "PNG"));
  const QColor dot = ui::AlignmentColour(0).darker(170);
  const double centre = -bars.barWidth() / 2 + 0.5 * bars.barWidth() / ALIGNMENT_SLOTS;
  for (const double run : {85.0, 165.0}) {
    const QPoint at = chart.mapToPosition(QPointF(run, centre), &bars).toPoint();
    EXPECT_EQ(image.pixelColor(at).name(), dot.name()) << "a dot at " << run;
  }
  const QString tip = ui::BarToolTip(data, 0, 0, TChartScore::Total);
  EXPECT_TRUE(tip.contains("runs: 85, 165")) << tip.toStdString();
  EXPECT_EQ(ui::BarCaption(*data.Groups[0].Copies[0], TChartScore::Total, std::nullopt), "125  2 runs");
  EXPECT_EQ(ui::BarCaption(*data.Groups[0].Copies[0], TChartScore::Total, 250.0), "125  0.50\u00d7  2 runs");
}

// Without benchmark results the chart draws no axis of made-up ticks, and
// says what to run.
TEST(ChartLayoutTest, AnEmptyChartSaysWhatToRun) {
  TDrawnChart drawn(TChartData{}, QSizeF(1200, 800));
  EXPECT_TRUE(drawn.chart->axes().isEmpty());
  EXPECT_TRUE(drawn.chart->series().isEmpty());
  EXPECT_TRUE(drawn.chart->title().contains("Benchmark All")) << drawn.chart->title().toStdString();
}

}  // namespace
}  // namespace quarvel::testing
