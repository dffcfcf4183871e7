#include "ui/charts/ChartWindow.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/UserLocale.h"
#include "ui/charts/ChartExport.h"

namespace quarvel::ui {
namespace {

constexpr int REDRAW_DELAY_MS = 250;
constexpr QSize INITIAL_SIZE{1100, 650};
constexpr char SAVE_FILTER[] = "PNG image (*.png);;SVG image (*.svg)";

}  // namespace

ChartWindow::ChartWindow(std::function<std::vector<std::string>()> reportLines, QWidget* parent)
    : QWidget(parent, Qt::Window), reportLines_(std::move(reportLines)) {
  setObjectName("ChartWindow");
  setWindowTitle("Benchmark Chart");
  // Closing the main window ends the program even while this one is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(INITIAL_SIZE);

  viewBox_ = new QComboBox(this);
  viewBox_->setObjectName("ChartViewBox");
  viewBox_->addItems({"Totals", "Sub-scores"});
  auto* saveButton = new QPushButton("Save Chart...", this);
  saveButton->setObjectName("SaveChartButton");
  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignTop);
  chartView_ = new QChartView(chart, this);
  chartView_->setObjectName("ChartView");
  chartView_->setRenderHint(QPainter::Antialiasing);

  auto* tools = new QHBoxLayout;
  tools->addWidget(new QLabel("View:", this));
  tools->addWidget(viewBox_);
  tools->addStretch();
  tools->addWidget(saveButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(chartView_, 1);

  redrawTimer_.setSingleShot(true);
  redrawTimer_.setInterval(REDRAW_DELAY_MS);
  connect(&redrawTimer_, &QTimer::timeout, this, [this] { Redraw(); });
  connect(viewBox_, &QComboBox::currentIndexChanged, this,
          [this](int index) { SetView(index == 0 ? TChartView::Totals : TChartView::SubScores); });
  connect(saveButton, &QPushButton::clicked, this, [this] { SaveClicked(); });
}

void ChartWindow::ReportChanged() {
  if (isVisible() && !redrawTimer_.isActive()) redrawTimer_.start();
}

void ChartWindow::Redraw() {
  redrawTimer_.stop();
  data_ = BuildChartData(reportLines_(), platform::UserDecimalSeparator());
  ShowChartData(Chart(), data_, view_);
}

void ChartWindow::SetView(TChartView view) {
  view_ = view;
  viewBox_->setCurrentIndex(view == TChartView::Totals ? 0 : 1);
  ShowChartData(Chart(), data_, view_);
}

void ChartWindow::SaveTo(const QString& fileName) { SaveChart(Chart(), fileName); }

QChart& ChartWindow::Chart() const { return *chartView_->chart(); }

void ChartWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Redraw();
}

void ChartWindow::SaveClicked() {
  QString filter;
  QString fileName = QFileDialog::getSaveFileName(this, "Save Chart", "PosEx_Chart.png", SAVE_FILTER, &filter);
  if (fileName.isEmpty()) return;
  // A name without a known ending takes the one of the chosen filter.
  if (!ImageFormatOf(fileName)) fileName += filter.startsWith("SVG") ? ".svg" : ".png";
  try {
    SaveTo(fileName);
  } catch (const std::exception& error) {
    QMessageBox::warning(this, "Save Chart", QString::fromLocal8Bit(error.what()));
  }
}

}  // namespace quarvel::ui
