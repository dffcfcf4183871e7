// The chart window of the main window's "Show Chart" tool button: the
// report's benchmark results as bars, redrawn shortly after the report
// changes (at most a few times a second while a run fills the report), with
// a choice of view and a button that saves the chart as PNG or SVG. The
// chart is as high as its groups need and scrolls in the window; pointing
// at a bar or a sweep's point shows its figures. A
// further view draws a size sweep read from the JSON results of
// `quarvel-cli bench --sweep`, one pattern kind and state at a time.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "harness/ChartData.h"
#include "sweep/SweepChartData.h"
#include "ui/charts/ResultChart.h"

class QComboBox;
class QPushButton;
class QScrollArea;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace quarvel::ui {

class ChartWindow final : public QWidget {
 public:
  // ReportLines gives the report's lines whenever the chart is drawn, and
  // source where they come from (ChartSource) for the subtitle.
  ChartWindow(std::function<std::vector<std::string>()> reportLines, std::function<std::string()> source,
              QWidget* parent);

  // The report changed: redraw soon when the window is shown.
  void ReportChanged();
  // Redraws now from the report's lines.
  void Redraw();
  void SetView(TChartView view);
  // Reads a sweep's JSON results and shows them in the size-sweep view;
  // raises std::runtime_error with the reason, keeping what was shown.
  void OpenSweep(const QString& fileName);
  // The size-sweep view of the kind and state.
  void ShowSweep(sweep::TPatternKind kind, sweep::TTextState state);
  bool SweepShown() const { return sweepShown_; }
  // Raises std::runtime_error with the reason.
  void SaveTo(const QString& fileName);
  // Handles the events that wait in the queue, the user's input to this
  // window (clicks, keys, the wheel, a close request) dropped unhandled:
  // for the end of a run that held every window's input.
  void DropQueuedInput();

  QChart& Chart() const;
  const TChartData& Data() const { return data_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Tooltips of the chart: the bar or the sweep point under the pointer.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SaveClicked();
  void OpenSweepClicked();
  // Draws the current view.
  void Draw();
  QString ToolTipAt(QPointF scenePoint) const;

  std::function<std::vector<std::string>()> reportLines_;
  std::function<std::string()> source_;
  TChartData data_;
  TChartView view_ = TChartView::Totals;
  QTimer redrawTimer_;
  QChartView* chartView_ = nullptr;
  QScrollArea* scrollArea_ = nullptr;
  QComboBox* viewBox_ = nullptr;
  bool sweepShown_ = false;
  std::string sweepFile_;      // its name, as messages give it
  std::string sweepContents_;  // the sweep's JSON; empty: none opened yet
  sweep::TPatternKind sweepKind_ = sweep::TPatternKind::FirstAbsent;
  sweep::TTextState sweepState_ = sweep::TTextState::Warm;
  QComboBox* kindBox_ = nullptr;
  QComboBox* stateBox_ = nullptr;
  QPushButton* openSweepButton_ = nullptr;
  bool droppingInput_ = false;
};

}  // namespace quarvel::ui
