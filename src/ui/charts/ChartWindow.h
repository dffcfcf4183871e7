// The chart window of the main window's "Show Chart" tool button: the
// report's benchmark results as bars, redrawn shortly after the report
// changes (at most a few times a second while a run fills the report), with
// a choice of view and a button that saves the chart as PNG or SVG.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "harness/ChartData.h"
#include "ui/charts/ResultChart.h"

class QComboBox;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace quarvel::ui {

class ChartWindow final : public QWidget {
 public:
  // ReportLines gives the report's lines whenever the chart is drawn.
  ChartWindow(std::function<std::vector<std::string>()> reportLines, QWidget* parent);

  // The report changed: redraw soon when the window is shown.
  void ReportChanged();
  // Redraws now from the report's lines.
  void Redraw();
  void SetView(TChartView view);
  // Raises std::runtime_error with the reason.
  void SaveTo(const QString& fileName);

  QChart& Chart() const;
  const TChartData& Data() const { return data_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SaveClicked();

  std::function<std::vector<std::string>()> reportLines_;
  TChartData data_;
  TChartView view_ = TChartView::Totals;
  QTimer redrawTimer_;
  QChartView* chartView_ = nullptr;
  QComboBox* viewBox_ = nullptr;
};

}  // namespace quarvel::ui
