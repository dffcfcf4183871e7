/*
 * Shows benchmark results in a window of their own, as bars built from the report or as a size
 * sweep read from a file. Report changes and resizes start one timer that ends in Redraw, which
 * rebuilds the report's data and calls Draw unless a sweep is shown. Choices of view, kind and
 * state go to SetView or ShowSweep, which store the choice and draw at once. Draw works from the
 * stored members, so they have to be set before it runs. The event filter serves tooltips and,
 * during DropQueuedInput, swallows input.
 */
#include "ui/charts/ChartWindow.h"

#include <QChart>
#include <QCoreApplication>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QHelpEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>
#include <stdexcept>

#include "platform/FileContents.h"
#include "platform/UserLocale.h"
#include "results/SweepChart.h"
#include "ui/charts/ChartExport.h"
#include "ui/charts/SweepChart.h"

namespace quarvel::ui {
namespace {

constexpr int REDRAW_DELAY_MS = 250;
constexpr QSize INITIAL_SIZE{1100, 650};
constexpr char SAVE_FILTER[] = "PNG image (*.png);;SVG image (*.svg)";
constexpr char SWEEP_FILTER[] = "Sweep results (*.json);;All files (*)";
// The view box's entries: the two bar views, then the size sweep.
constexpr int SWEEP_VIEW_INDEX = 2;

// What a person does to a window; the window system delivers it to the
// window before its widgets.
bool IsUserInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // A click on the window's close button arrives as this event, so it is dropped along with keys
    // and clicks.
    case QEvent::Close:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Both functions are kept and called at each Redraw, so whatever they refer to has to live as long
// as the window can redraw. The signals are connected last: filling an empty combo box changes its
// current index, and an earlier connection would draw before the window is put together.
ChartWindow::ChartWindow(std::function<std::vector<std::string>()> reportLines, std::function<std::string()> source,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), reportLines_(std::move(reportLines)), source_(std::move(source)) {
  setObjectName("ChartWindow");
  setWindowTitle("Benchmark Chart");
  // Closing the main window ends the program even while this one is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  // Qt shows tooltips in the active window only, and the main window stays
  // the active one while the chart beside it is pointed at.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  resize(INITIAL_SIZE);

  viewBox_ = new QComboBox(this);
  viewBox_->setObjectName("ChartViewBox");
  viewBox_->addItems({"Totals", "Sub-scores", "Size sweep"});
  kindBox_ = new QComboBox(this);
  kindBox_->setObjectName("SweepKindBox");
  // A row's number is used as the index into PATTERN_KINDS by the handler below and as the kind's
  // enum value by ShowSweep, so the array has to follow the enum's order from 0. The same holds
  // for the states.
  for (sweep::TPatternKind kind : sweep::PATTERN_KINDS) kindBox_->addItem(QString::fromStdString(sweep::KindName(kind)));
  stateBox_ = new QComboBox(this);
  stateBox_->setObjectName("SweepStateBox");
  for (sweep::TTextState state : sweep::TEXT_STATES) stateBox_->addItem(QString::fromStdString(sweep::StateName(state)));
  openSweepButton_ = new QPushButton("Open Sweep...", this);
  openSweepButton_->setObjectName("OpenSweepButton");
  for (QWidget* sweepTool : std::initializer_list<QWidget*>{kindBox_, stateBox_, openSweepButton_}) sweepTool->hide();
  auto* saveButton = new QPushButton("Save Chart...", this);
  saveButton->setObjectName("SaveChartButton");
  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignTop);
  // The view takes ownership of the chart, and the scroll area that of the view in setWidget(), so
  // neither is given a parent here.
  chartView_ = new QChartView(chart);
  chartView_->setObjectName("ChartView");
  chartView_->setRenderHint(QPainter::Antialiasing);
  // Qt sends the tooltip events of a scrolling view to its viewport, so the filter has to sit
  // there.
  chartView_->viewport()->installEventFilter(this);
  // Many groups make the chart higher than the window: it scrolls.
  scrollArea_ = new QScrollArea(this);
  scrollArea_->setObjectName("ChartScrollArea");
  scrollArea_->setWidgetResizable(true);
  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setWidget(chartView_);

  auto* tools = new QHBoxLayout;
  tools->addWidget(new QLabel("View:", this));
  tools->addWidget(viewBox_);
  tools->addWidget(kindBox_);
  tools->addWidget(stateBox_);
  tools->addWidget(openSweepButton_);
  tools->addStretch();
  tools->addWidget(saveButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(scrollArea_, 1);

  redrawTimer_.setSingleShot(true);
  redrawTimer_.setInterval(REDRAW_DELAY_MS);
  connect(&redrawTimer_, &QTimer::timeout, this, [this] { Redraw(); });
  connect(viewBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index == SWEEP_VIEW_INDEX)
      ShowSweep(sweepKind_, sweepState_);
    else
      SetView(index == 0 ? TChartView::Totals : TChartView::SubScores);
  });
  connect(kindBox_, &QComboBox::currentIndexChanged, this,
          [this](int index) { ShowSweep(sweep::PATTERN_KINDS[index], sweepState_); });
  connect(stateBox_, &QComboBox::currentIndexChanged, this,
          [this](int index) { ShowSweep(sweepKind_, sweep::TEXT_STATES[index]); });
  connect(openSweepButton_, &QPushButton::clicked, this, [this] { OpenSweepClicked(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { SaveClicked(); });
}

void ChartWindow::ReportChanged() {
  // A running timer is not started again, so a steady stream of changes is drawn about every 250
  // ms instead of being put off until it ends. A hidden window skips the work, as showEvent
  // redraws.
  if (isVisible() && !redrawTimer_.isActive()) redrawTimer_.start();
}

void ChartWindow::Redraw() {
  // This call covers whatever a pending one would have drawn.
  redrawTimer_.stop();
  // The data is replaced whole, so source and note are added afresh each time and notes do not
  // pile up. It is renewed under a shown sweep too, which lets SetView go back to current bars
  // without reading the report.
  data_ = BuildChartData(reportLines_(), platform::UserDecimalSeparator());
  data_.Source = source_();
  if (RunningCheckedBuild()) data_.Notes.push_back(CheckedBuildNote(QCoreApplication::applicationName().toStdString()));
  // The sweep does not come from the report: its view stays as it is.
  if (!sweepShown_) Draw();
}

void ChartWindow::SetView(TChartView view) {
  view_ = view;
  // Set before the box moves: a changed index calls SetView again through the signal. The inner
  // call finds the index already in place and just draws, so the nesting ends there.
  sweepShown_ = false;
  viewBox_->setCurrentIndex(view == TChartView::Totals ? 0 : 1);
  Draw();
}

void ChartWindow::OpenSweep(const QString& fileName) {
  std::string file = fileName.toStdString();
  std::string contents = platform::ReadFileContents(file);
  // Checked before anything shown is replaced.
  results::ReadSweepChart(file, contents, sweepKind_, sweepState_);
  sweepFile_ = std::move(file);
  sweepContents_ = std::move(contents);
  ShowSweep(sweepKind_, sweepState_);
}

void ChartWindow::ShowSweep(sweep::TPatternKind kind, sweep::TTextState state) {
  // All three members are stored before the boxes move, because a changed index runs ShowSweep
  // again with the stored kind or state. If the state were stored after the kind box moved, that
  // inner call would still draw the old one.
  sweepShown_ = true;
  sweepKind_ = kind;
  sweepState_ = state;
  viewBox_->setCurrentIndex(SWEEP_VIEW_INDEX);
  kindBox_->setCurrentIndex(static_cast<int>(kind));
  stateBox_->setCurrentIndex(static_cast<int>(state));
  Draw();
}

void ChartWindow::Draw() {
  for (QWidget* sweepTool : std::initializer_list<QWidget*>{kindBox_, stateBox_, openSweepButton_})
    sweepTool->setVisible(sweepShown_);
  // The minimum left by an earlier drawing is lifted first; otherwise a chart with fewer groups,
  // an empty one or a sweep would keep the old height and its scroll bar.
  chartView_->setMinimumHeight(0);
  if (!sweepShown_) {
    const TChartLook look = LookOfFont(font());
    ShowChartData(Chart(), data_, view_, look);
    if (!data_.Empty()) {
      // The fitting height is that of the chart alone, so what the view adds around its viewport
      // comes on top: 900 with a frame of 2 gives 902.
      const int frame = chartView_->height() - chartView_->viewport()->height();
      chartView_->setMinimumHeight(static_cast<int>(FittingChartHeight(Chart(), data_, look)) + frame);
    }
    return;
  }
  // Empty contents stand for no sweep opened yet; ToolTipAt goes by the same test.
  if (sweepContents_.empty()) {
    ClearChart(Chart());
    SetChartTitle(Chart(),
                  {"No size sweep opened", {"Open Sweep... reads the JSON results of quarvel-cli bench --sweep."}, {}},
                  LookOfFont(font()));
    return;
  }
  // The kept contents are parsed at each drawing, so a new kind or state needs no second look at
  // the file. A SweepChartInputError becomes the chart's title; other exceptions leave Draw.
  try {
    ShowSweepChart(Chart(), results::ReadSweepChart(sweepFile_, sweepContents_, sweepKind_, sweepState_),
                   LookOfFont(font()));
  } catch (const sweep::SweepChartInputError& error) {
    // A kind or state the file holds no figures for.
    ClearChart(Chart());
    SetChartTitle(Chart(), {QString::fromStdString(error.what()), {}, {}}, LookOfFont(font()));
  }
}

void ChartWindow::SaveTo(const QString& fileName) { SaveChart(Chart(), fileName); }

QChart& ChartWindow::Chart() const { return *chartView_->chart(); }

void ChartWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The title's lines are broken to the chart's width.
  if (isVisible() && !redrawTimer_.isActive()) redrawTimer_.start();
}

void ChartWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Drawn at once and not through the timer: ReportChanged is ignored while the window is hidden,
  // so the data may be out of date.
  Redraw();
}

void ChartWindow::DropQueuedInput() {
  droppingInput_ = true;
  // On the application object the filter sees the events of all objects in the main thread, among
  // them those for the window's native handle. Other queued events are still handled inside
  // processEvents(), so a pending Redraw may run during this call.
  QCoreApplication::instance()->installEventFilter(this);
  QCoreApplication::processEvents();
  QCoreApplication::instance()->removeEventFilter(this);
  droppingInput_ = false;
}

bool ChartWindow::eventFilter(QObject* watched, QEvent* event) {
  // Returning true ends the event here. Input is stopped at the native window, before it is passed
  // on to a widget; input for other windows goes through.
  if (droppingInput_ && IsUserInput(*event) && watched == windowHandle()) return true;
  if (watched != chartView_->viewport() || event->type() != QEvent::ToolTip) return QWidget::eventFilter(watched, event);
  const auto* help = static_cast<QHelpEvent*>(event);
  // The event's position is in viewport coordinates, while bars are looked up in the scene's.
  const QString tip = ToolTipAt(chartView_->mapToScene(help->pos()));
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), tip, chartView_->viewport());
  // Taken as handled even without a tip, so the view does not go on to look for one of its own.
  return true;
}

QString ChartWindow::ToolTipAt(QPointF scenePoint) const {
  if (sweepShown_) return sweepContents_.empty() ? QString() : SweepToolTip(Chart(), scenePoint);
  const std::optional<TBarPlace> bar = BarAt(Chart(), scenePoint);
  return bar ? BarToolTip(data_, bar->group, bar->slot, bar->score) : QString();
}

void ChartWindow::OpenSweepClicked() {
  const QString fileName = QFileDialog::getOpenFileName(this, "Open Sweep", QString(), SWEEP_FILTER);
  if (fileName.isEmpty()) return;
  try {
    OpenSweep(fileName);
  } catch (const std::exception& error) {
    QMessageBox::warning(this, "Open Sweep", QString::fromLocal8Bit(error.what()));
  }
}

void ChartWindow::SaveClicked() {
  // The dialog stores the chosen filter here. A name such as results.jpg has no known ending and
  // becomes results.jpg.svg under the SVG filter, results.jpg.png otherwise.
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
