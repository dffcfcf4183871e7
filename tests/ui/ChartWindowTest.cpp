// The chart window on the offscreen platform: opened by its tool button,
// drawn from the report (bars, colours, whiskers), following the report's
// changes, and saved as PNG and SVG.
#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QAbstractBarSeries>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QValueAxis>
#include <QBarSet>
#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <functional>
#include <set>

#include "WindowFixture.h"
#include "platform/FileContents.h"
#include "support/SweepResults.h"
#include "ui/charts/ChartWindow.h"
#include "ui/charts/ResultChart.h"

namespace quarvel::testing {
namespace {

// Two algorithms: Tarq with all four copies, copy a three times; Vell with
// copies b and d. A validation line and a failed run take no bar.
const char* const REPORT[] = {
    "PosEx_Tarq_IA32_1_a\t0\t200\t200\t400", "PosEx_Tarq_IA32_1_b\t4\t210\t200\t410",
    "PosEx_Tarq_IA32_1_c\t8\t220\t190\t410", "PosEx_Tarq_IA32_1_d\tC\t200\t230\t430",
    "PosEx_Tarq_IA32_1_a\t0\t190\t200\t390", "PosEx_Tarq_IA32_1_a\t0\t230\t200\t430",
    "PosEx_Vell_IA32_6_b\t4\t150\t160\t310", "PosEx_Vell_IA32_6_d\tC\t170\t160\t330",
    "PosEx_Vell_IA32_6_a\t0\tPassed",         "PosEx_Vell_IA32_6_c\t8\t9999\t9999\t9999",
};

class ChartWindowTest : public WindowTest {
 protected:
  ui::ChartWindow& OpenChart() {
    QTest::mouseClick(&Find<QToolButton>("ChartSpeedButton"), Qt::LeftButton);
    auto* chart = dynamic_cast<ui::ChartWindow*>(&Find<QWidget>("ChartWindow"));
    if (!chart) throw std::runtime_error("The chart window is no ChartWindow");
    // Activation and focus reach a new window a little later, and they put
    // Qt's tooltip timer to sleep: wait for them before pointing.
    if (!QTest::qWaitForWindowActive(chart)) throw std::runtime_error("The chart window never became active");
    QTest::qWait(100);
    return *chart;
  }

  static QAbstractBarSeries& Bars(const ui::ChartWindow& chart) {
    return *dynamic_cast<QAbstractBarSeries*>(chart.Chart().series().at(0));
  }

  // The pointer moved onto the view's viewport at At, as a person moves it:
  // through the window system, so that Qt's tooltip timer starts.
  static void PointAt(QChartView& view, QPoint at) {
    QWidget& window = *view.window();
    // A pointer comes from somewhere, and rests where it points: the move
    // that enters a widget starts no tooltip, the next one does.
    QTest::mouseMove(window.windowHandle(), view.viewport()->mapTo(&window, at + QPoint(2, 0)));
    QTest::mouseMove(window.windowHandle(), view.viewport()->mapTo(&window, at + QPoint(1, 0)));
    QTest::mouseMove(window.windowHandle(), view.viewport()->mapTo(&window, at));
  }

  // The chart's title as one line of plain text: its lines are broken to
  // the chart's width.
  static QString PlainTitle(const ui::ChartWindow& chart) {
    QString title = chart.Chart().title();
    title.replace("<br>", " ");
    static const QRegularExpression TAG("<[^>]*>");
    title.remove(TAG);
    return title.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'");
  }

  // The bar of Slot in the Rank-th group (0: the fastest, drawn on top and
  // so given last), 0 when there is none.
  static double Bar(const ui::ChartWindow& chart, int slot, int rank) {
    const QBarSet& set = *Bars(chart).barSets().at(slot);
    return set.at(static_cast<int>(set.count()) - 1 - rank);
  }
};

TEST_F(ChartWindowTest, ButtonOpensTheChartOfTheReportsBenchmarkLines) {
  Start();
  for (const char* line : REPORT) window->ReportAppend(line);
  ui::ChartWindow& chart = OpenChart();
  ASSERT_TRUE(chart.isVisible());
  EXPECT_EQ(chart.Data().BenchmarkRuns, 8);
  EXPECT_EQ(chart.Data().FailedRuns, 1);

  const QAbstractBarSeries& bars = Bars(chart);
  ASSERT_EQ(bars.count(), 4) << "one set per alignment digit";
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(bars.barSets().at(slot)->color(), ui::AlignmentColour(slot)) << slot;
    EXPECT_EQ(bars.barSets().at(slot)->label(), QString("Alignment ") + "048C"[slot]);
  }
  // Fastest algorithm first: Vell (310), then Tarq (390).
  const struct {
    int slot;
    int category;
    double value;
  } expected[] = {
      {0, 0, 0},   {1, 0, 310}, {2, 0, 0},   {3, 0, 330},
      {0, 1, 400}, {1, 1, 410}, {2, 1, 410}, {3, 1, 430},
  };
  for (const auto& bar : expected)
    EXPECT_DOUBLE_EQ(Bar(chart, bar.slot, bar.category), bar.value) << bar.slot << "/" << bar.category;
  const TChartCopy& repeated = *chart.Data().Groups.at(1).Copies[0];
  EXPECT_EQ(repeated.Fastest(TChartScore::Total), 390) << "the whisker's fastest run";
  EXPECT_EQ(repeated.Slowest(TChartScore::Total), 430);
  EXPECT_EQ(ui::ChartPanels(chart.Chart()).size(), 1u);
}

// The sub-scores as two panels, SubBench1 on the left and SubBench2 on the
// right, each with the four copies of a group in the alignment colours and
// its own score axis; the groups line up across the panels, also after the
// window changes size, and the totals view is one panel again.
TEST_F(ChartWindowTest, SubScoresAreTwoPanelsWhoseGroupsLineUp) {
  Start();
  for (const char* line : REPORT) window->ReportAppend(line);
  ui::ChartWindow& chart = OpenChart();
  chart.SetView(ui::TChartView::SubScores);
  const auto expectPanels = [&] {
    const std::vector<QChart*> panels = ui::ChartPanels(chart.Chart());
    ASSERT_EQ(panels.size(), 2u);
    const struct {
      const char* axisTitle;
      double vellB;  // the copy on digit 4 of Vell, the fastest group (given last)
      bool names;
      bool legend;
    } expected[] = {
        {"SubBench1 score<br>lower is faster<br>units of 1/880 s", 150, true, true},
        {"SubBench2 score<br>lower is faster<br>units of 1/760 s", 160, false, false},
    };
    for (std::size_t p = 0; p < panels.size(); ++p) {
      SCOPED_TRACE(expected[p].axisTitle);
      QChart& panel = *panels[p];
      ASSERT_EQ(panel.series().size(), 1);
      const auto& bars = *dynamic_cast<QAbstractBarSeries*>(panel.series().at(0));
      ASSERT_EQ(bars.count(), 4) << "one set per alignment digit";
      for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(bars.barSets().at(slot)->color(), ui::AlignmentColour(slot));
      EXPECT_DOUBLE_EQ(bars.barSets().at(1)->at(1), expected[p].vellB);
      for (QAbstractAxis* axis : panel.axes()) {
        if (dynamic_cast<QValueAxis*>(axis)) {
          EXPECT_EQ(axis->titleText(), expected[p].axisTitle);
        } else {
          EXPECT_EQ(axis->labelsVisible(), expected[p].names);
        }
      }
      EXPECT_EQ(panel.legend()->isVisible(), expected[p].legend) << "one legend for both";
    }
    const QRectF left = panels[0]->plotArea(), right = panels[1]->plotArea();
    EXPECT_DOUBLE_EQ(left.top(), right.top());
    EXPECT_DOUBLE_EQ(left.height(), right.height());
    EXPECT_DOUBLE_EQ(left.width(), right.width());
    EXPECT_LT(left.right(), right.left());
    EXPECT_LE(right.right(), chart.Chart().size().width());
  };
  expectPanels();
  chart.resize(chart.size() + QSize(200, 100));
  QCoreApplication::processEvents();
  expectPanels();
  EXPECT_TRUE(PlainTitle(chart).contains("SubBench1 (left) and SubBench2 (right)"));

  // Pointing at a bar of either panel tells its own sub-score: the second
  // panel, lying on the first, leaves the first's bars to the pointer.
  auto& view = *chart.findChild<QChartView*>("ChartView");
  const struct {
    std::size_t panel;
    const char* tip;
  } pointed[] = {{0, "median SubBench1 150"}, {1, "median SubBench2 160"}};
  for (const auto& bar : pointed) {
    QChart& panel = *ui::ChartPanels(chart.Chart())[bar.panel];
    auto& series = *dynamic_cast<QAbstractBarSeries*>(panel.series().at(0));
    // The middle of the bar of set 1 (digit 4) in the top group, place 1.
    const double across = 1 - series.barWidth() / 2 + 1.5 * series.barWidth() / 4;
    const QPointF middle = panel.mapToScene(panel.mapToPosition(QPointF(series.barSets().at(1)->at(1) / 2, across), &series));
    PointAt(view, view.mapFromScene(middle));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::text().contains(bar.tip); })) << QToolTip::text().toStdString();
  }

  chart.SetView(ui::TChartView::Totals);
  EXPECT_EQ(ui::ChartPanels(chart.Chart()).size(), 1u);
  EXPECT_GT(chart.Chart().plotArea().width(), chart.Chart().size().width() / 2) << "the whole width again";
}

// Drawn for choosing: horizontal bars with whole names on the left, the
// fastest on top, a score axis that says which way is better, a tooltip per
// bar, the spread as the middle half of the runs, and the reference's line.
TEST_F(ChartWindowTest, ShowsWholeNamesTooltipsTheSpreadAndTheReference) {
  Start();
  for (const char* line : REPORT) window->ReportAppend(line);
  window->ReportAppend("PosEx_RTLFixed\t0\t300\t300\t600");
  ui::ChartWindow& chart = OpenChart();
  ASSERT_NE(dynamic_cast<QHorizontalBarSeries*>(&Bars(chart)), nullptr);
  QBarCategoryAxis* names = nullptr;
  QValueAxis* scores = nullptr;
  for (QAbstractAxis* axis : chart.Chart().axes()) {
    if (auto* category = dynamic_cast<QBarCategoryAxis*>(axis)) names = category;
    if (auto* value = dynamic_cast<QValueAxis*>(axis)) scores = value;
  }
  ASSERT_TRUE(names && scores);
  EXPECT_EQ(names->alignment(), Qt::AlignLeft);
  EXPECT_FALSE(names->truncateLabels()) << "whole names";
  EXPECT_EQ(names->categories(), (QStringList{"RTLFixed", "Tarq_IA32_1", "Vell_IA32_6"}))
      << "the fastest on top: horizontal bars grow upwards from the first category";
  EXPECT_EQ(scores->titleText(), "total score (lower is faster)<br>SubBench1 + SubBench2");

  // Three runs: each is named, and the ratio to the reference's median
  // (600, 300, 300) is given.
  const struct {
    TChartScore score;
    const char* median;
    const char* runs;
    const char* ratio;
  } tips[] = {
      {TChartScore::Total, "median total 400", "runs: 400, 390, 430", "0.67\u00d7 the reference's median"},
      {TChartScore::SubBench1, "median SubBench1 200", "runs: 200, 190, 230", "0.67\u00d7"},
      {TChartScore::SubBench2, "median SubBench2 200", "runs: 200, 200, 200", "0.67\u00d7"},
  };
  for (const auto& expected : tips) {
    const QString tip = ui::BarToolTip(chart.Data(), 1, 0, expected.score);
    for (const char* part : {"PosEx_Tarq_IA32_1_a", expected.median, expected.runs, expected.ratio, "3 runs"})
      EXPECT_TRUE(tip.contains(QString::fromUtf8(part))) << tip.toStdString() << " lacks " << part;
  }
  EXPECT_TRUE(ui::BarToolTip(chart.Data(), 0, 0, TChartScore::Total).isEmpty()) << "no copy a of Vell ran";

  // The subtitle names where the runs come from as a file's chart does:
  // the report, the date and time (the form's clock) and the processor.
  const QString title = PlainTitle(chart);
  for (const char* part : {"the window's report, 24.12.2007 18:30:05, CPU Blended_SSE2_Intel_F6_M15; 9 benchmark runs",
                           "1 failed, not drawn: PosEx_Vell_IA32_6_c", "ratio to the reference (dashed line)",
                           "Dots: each run (2 to 4 runs)", "SubBench1 counts 1/880 s"})
    EXPECT_TRUE(title.contains(part)) << title.toStdString() << " lacks " << part;
  EXPECT_EQ(chart.Chart().series().size(), 2) << "the bars and the reference's legend entry";
  EXPECT_EQ(chart.Chart().series().at(1)->name(), "reference: RTLFixed");
}

TEST_F(ChartWindowTest, FollowsTheReport) {
  Start();
  window->ReportAppend(REPORT[0]);
  ui::ChartWindow& chart = OpenChart();
  EXPECT_DOUBLE_EQ(Bar(chart, 0, 0), 400);
  window->ReportAppend("PosEx_Tarq_IA32_1_b\t4\t100\t100\t200");
  // Qt's own waiting checks return quietly on failure here: wait, then check.
  EXPECT_TRUE(QTest::qWaitFor([&] { return chart.Data().BenchmarkRuns == 2; }));
  EXPECT_DOUBLE_EQ(Bar(chart, 1, 0), 200);
  window->ReportClear();
  EXPECT_TRUE(QTest::qWaitFor([&] { return chart.Data().BenchmarkRuns == 0; }));
  EXPECT_TRUE(chart.Data().Empty());
}

// The spread marks of repeated runs are items of their own on the chart;
// a redraw replaces them while the chart keeps being laid out.
TEST_F(ChartWindowTest, RedrawsOfRepeatedRunsSurviveLaterLayoutChanges) {
  Start();
  for (const char* line : REPORT) window->ReportAppend(line);
  ui::ChartWindow& chart = OpenChart();
  ASSERT_TRUE(chart.Data().HasRepeatedRuns());
  for (const std::function<void()>& change : std::vector<std::function<void()>>{
           [&] { window->ReportClear(); },
           [&] { for (const char* line : REPORT) window->ReportAppend(line); },
           [&] { chart.SetView(ui::TChartView::SubScores); },
           [&] { chart.SetView(ui::TChartView::Totals); },
       }) {
    change();
    chart.Redraw();
    // A new size moves the plot area: every item that follows it is told.
    chart.resize(chart.size() + QSize(40, 30));
    QCoreApplication::processEvents();
    chart.Chart().resize(chart.Chart().size() + QSizeF(10, 10));
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(chart.Data().BenchmarkRuns, 8);
}

// A label is laid out in time that grows with the square of its length:
// a name from a hostile file is cut, in the middle, so that names that
// share a long beginning keep apart; every group has a label of its own.
TEST(ChartLabelTest, LabelsDropThePrefixKeepBothEndsAndAreUnique) {
  const std::string shared = "PosEx_" + std::string(39, 'x');
  TChartData data;
  for (const std::string& name : {std::string("PosEx_Nolt_IA32_60"), shared + "_one", shared + "_two",
                                  "PosEx_" + std::string(100000, 'y'), shared + "_one" + std::string(30, 'z'),
                                  shared + "_two" + std::string(30, 'z')})
    data.Groups.push_back(TChartGroup{name, {}});
  const QStringList labels = ui::AlgorithmLabels(data);
  ASSERT_EQ(labels.size(), 6);
  EXPECT_EQ(labels[0], "Nolt_IA32_60");
  EXPECT_TRUE(labels[1].endsWith("x_one")) << labels[1].toStdString();
  EXPECT_TRUE(labels[2].endsWith("x_two")) << labels[2].toStdString();
  for (const QString& label : labels) {
    EXPECT_LE(label.size(), ui::LONGEST_LABEL) << label.toStdString();
    EXPECT_EQ(labels.count(label), 1) << label.toStdString() << " labels one group only";
  }
  EXPECT_TRUE(labels[3].contains(QChar(0x2026)));
  EXPECT_TRUE(labels[1].startsWith("xxxxxxxxx"));
}

TEST_F(ChartWindowTest, TheSweepViewDrawsAnOpenedSweepAndLeavesTheReportsBarsAlone) {
  Start();
  for (const char* line : REPORT) window->ReportAppend(line);
  ui::ChartWindow& chart = OpenChart();
  platform::ReplaceFileContents(
      "sweep.json", SweepResultsJson({{"read bandwidth (AVX2 loads)", "read_bandwidth",
                                       {{16, "first_absent", "warm", 6}, {64, "first_absent", "warm", 20}}},
                                      {"glibc memmem", "peer", {{16, "first_absent", "warm", 2}}}}));
  platform::ReplaceFileContents("not-a-sweep.json", R"({"kind": "benchmark", "entries": []})");

  // Before a file is opened, the view says how to get one.
  Find<QComboBox>("ChartViewBox").setCurrentIndex(2);
  EXPECT_TRUE(chart.SweepShown());
  EXPECT_TRUE(chart.Chart().series().isEmpty());
  EXPECT_TRUE(chart.Chart().title().contains("Open Sweep"));

  EXPECT_THROW(chart.OpenSweep("not-a-sweep.json"), std::runtime_error);
  chart.OpenSweep("sweep.json");
  // Each line lies on the band of its intervals (one below and one above
  // the median here); the axis says which way is better.
  ASSERT_EQ(chart.Chart().series().size(), 4);
  const auto* band = dynamic_cast<QAreaSeries*>(chart.Chart().series().at(0));
  auto* ceiling = dynamic_cast<QLineSeries*>(chart.Chart().series().at(1));
  ASSERT_TRUE(band && ceiling);
  EXPECT_EQ(ceiling->name(), "read bandwidth (AVX2 loads)");
  EXPECT_EQ(ceiling->count(), 2);
  EXPECT_EQ(ceiling->pen().style(), Qt::DashLine);
  EXPECT_EQ(band->lowerSeries()->at(1), QPointF(ceiling->at(1).x(), 19));
  EXPECT_EQ(band->upperSeries()->at(1), QPointF(ceiling->at(1).x(), 21));
  bool upwards = false;
  for (QAbstractAxis* axis : chart.Chart().axes()) upwards |= axis->titleText().contains("higher is faster");
  EXPECT_TRUE(upwards);

  // Pointing at a point tells its figures.
  auto& view = *chart.findChild<QChartView*>("ChartView");
  const QPointF point = chart.Chart().mapToScene(chart.Chart().mapToPosition(ceiling->at(1), ceiling));
  PointAt(view, view.mapFromScene(point));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text().contains("interval 19.00 to 21.00"); }))
      << QToolTip::text().toStdString();
  EXPECT_TRUE(QToolTip::text().contains("read bandwidth (AVX2 loads)")) << QToolTip::text().toStdString();

  // A state the file holds no figures for says so; the report's new lines
  // leave the sweep on screen.
  Find<QComboBox>("SweepStateBox").setCurrentIndex(1);
  EXPECT_TRUE(chart.Chart().series().isEmpty());
  EXPECT_TRUE(chart.Chart().title().contains("cold"));
  window->ReportAppend("PosEx_Vell_IA32_6_a\t0\t150\t160\t310");
  chart.Redraw();
  EXPECT_TRUE(chart.SweepShown());

  // Back to the bars, drawn from the report as before.
  chart.SetView(ui::TChartView::Totals);
  EXPECT_FALSE(chart.SweepShown());
  EXPECT_NE(dynamic_cast<QAbstractBarSeries*>(chart.Chart().series().at(0)), nullptr);
  EXPECT_FALSE(Find<QComboBox>("SweepKindBox").isVisible());
}

// What a person did to the chart window while a run held all input is
// stale when the run ends: a close request, a click. It is dropped, and
// the other events still happen.
TEST_F(ChartWindowTest, InputQueuedDuringARunIsDroppedNotReplayed) {
  Start();
  window->ReportAppend(REPORT[0]);
  ui::ChartWindow& chart = OpenChart();
  window->ReportAppend(REPORT[1]);
  QWindow& handle = *chart.windowHandle();
  QCoreApplication::postEvent(&handle, new QCloseEvent);
  QCoreApplication::postEvent(&handle, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  chart.DropQueuedInput();
  EXPECT_TRUE(chart.isVisible()) << "the close request of minutes ago is gone";
  EXPECT_TRUE(QTest::qWaitFor([&] { return chart.Data().BenchmarkRuns == 2; })) << "the report's change is drawn";
  QCoreApplication::postEvent(&handle, new QCloseEvent);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !chart.isVisible(); })) << "a close request after the run closes it";
}

TEST_F(ChartWindowTest, SavesAPngImageAndAnSvgDocument) {
  Start();
  for (const char* line : REPORT) window->ReportAppend(line);
  ui::ChartWindow& chart = OpenChart();
  const std::string png = folder.Path() + "/chart.png";
  const std::string svg = folder.Path() + "/chart.SVG";
  chart.SaveTo(QString::fromStdString(png));
  chart.SaveTo(QString::fromStdString(svg));

  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png), "PNG"));
  EXPECT_EQ(image.size(), chart.Chart().size().toSize());

  QXmlStreamReader reader(QByteArray::fromStdString(platform::ReadFileContents(svg)));
  std::set<QString> fills;
  std::set<QString> texts;
  ASSERT_TRUE(reader.readNextStartElement());
  EXPECT_EQ(reader.name(), QString("svg"));
  EXPECT_EQ(reader.namespaceUri(), QString("http://www.w3.org/2000/svg"));
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    if (reader.attributes().hasAttribute("fill")) fills.insert(reader.attributes().value("fill").toString());
    if (reader.name() == QString("text")) texts.insert(reader.readElementText());
  }
  ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  const std::string svgText = platform::ReadFileContents(svg);
  const QSize size = chart.Chart().size().toSize();
  EXPECT_NE(svgText.find("<svg width=\"" + std::to_string(size.width()) + "px\" height=\"" +
                         std::to_string(size.height()) + "px\""),
            std::string::npos)
      << svgText.substr(0, 300);
  EXPECT_EQ(svgText.find("font-family=\"Sans Serif\""), std::string::npos) << "a family browsers know";
  EXPECT_NE(svgText.find("sans-serif\""), std::string::npos);
  for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(fills.count(ui::AlignmentColour(slot).name())) << slot;
  EXPECT_TRUE(texts.count("Tarq_IA32_1")) << "category labels are text";

  EXPECT_THROW(chart.SaveTo(QString::fromStdString(folder.Path() + "/chart.bmp")), std::runtime_error);
  EXPECT_THROW(chart.SaveTo(QString::fromStdString(folder.Path() + "/no folder/chart.png")), std::runtime_error);
}

}  // namespace
}  // namespace quarvel::testing
