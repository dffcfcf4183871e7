// The main window on the screen: builds every control at its place and hands
// each event to the form's binding (button clicks, radio changes, the posted
// private message). It implements the operations the harness needs from the
// window; every decision lives in the harness.
//
// While a handler runs, the window repaints when the harness asks and takes
// no input: user input waits in the queue, and a request to close the window
// is carried out once the outermost handler has returned.
#pragma once

#include <QWidget>
#include <array>
#include <map>
#include <memory>

#include "harness/MainWindowInterface.h"
#include "ui/ReportPrinting.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QStatusBar;
class QStyle;

namespace quarvel {
class IFormEvents;
}

namespace quarvel::ui {

class ChartWindow;
class ProgressIndicator;
class RadioGroup;
class ReportArea;

class MainWindow final : public QWidget, public IMainWindow {
 public:
  // OnScreen tells whether anybody sees the window (PlatformHasDisplay);
  // window tests on the offscreen platform play a window on a screen.
  explicit MainWindow(bool onScreen = true);
  ~MainWindow() override;

  // From now on the window's events go to Form.
  void AttachForm(IFormEvents& form);
  // Where print jobs go; the system's default printer unless replaced.
  void SetPrinterSource(PrinterSource source) { printerSource_ = std::move(source); }

  // IMainWindow.
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  void Show() override;
  void SetEnabled(bool enabled) override;
  void RepaintNow() override;
  void PostMessage(int message) override;
  void Close() override;

  void ReportAppend(const std::string& line) override;
  int ReportLineCount() const override;
  std::string ReportLine(int index) const override;
  void ReportExchange(int first, int second) override;
  void ReportReplaceLines(const std::vector<std::string>& lines) override;
  void ReportClear() override;
  std::vector<std::string> ReportLines() const override;
  void ReportSetTabStops(const std::vector<int>& stopsInPoints) override;
  void ReportSaveToFile(const std::string& fileName) override;
  void ReportPrint(const std::string& documentTitle) override;

  void SetEditText(TEditBox box, const std::string& text) override;
  void SetEditColour(TEditBox box, TEditColour colour) override;

  bool ShowErrorDialogChecked() const override;

  int RadioItemCount() const override;
  std::string RadioItemText(int index) const override;
  int RadioItemIndex() const override;
  void SetRadioItemIndex(int index) override;

  void SetStatusText(const std::string& text) override;
  void SetProgressMin(int value) override;
  void SetProgressMax(int value) override;
  void SetProgressPosition(int value) override;

  void SetButtonCaption(TButton button, const std::string& caption) override;
  void ClickButton(TButton button) override;

  void ShowMessage(const std::string& text, const std::string& caption) override;
  bool HasDisplay() const override { return onScreen_; }
  void ShowStatusNotice(const std::string& text) override;
  void EndStatusNotice() override;
  std::optional<std::string> RunSaveDialog(const TSaveDialogRequest& request) override;
  void ProcessMessages() override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildBands();
  void BuildSelection();
  void BuildReport();
  void BuildLabels();
  void BuildTextBoxes();
  void BuildButtons();
  void RadioIndexChanged();
  // Opens the chart window (made on first use) and brings it to the front.
  void ShowChart();

  // Runs one of the form's bindings; once the outermost handler has ended,
  // draws the progress bar and carries out a close held back meanwhile.
  template <typename Binding>
  void Dispatch(Binding&& binding);
  // In batch mode the report and the status line also go to standard output.
  void EchoInBatchMode(const std::string& text) const;

  // Whether one of the form's handlers is running now.
  bool HandlerRunning() const;

  bool onScreen_;
  QString statusBeforeNotice_;
  IFormEvents* form_ = nullptr;
  PrinterSource printerSource_;
  bool closePending_ = false;
  // A handler repainted the window: input may wait in the queue.
  bool repaintedInHandler_ = false;

  RadioGroup* radioGroup_ = nullptr;
  ReportArea* report_ = nullptr;
  ChartWindow* chartWindow_ = nullptr;
  QCheckBox* showErrorDialogCheckBox_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  std::unique_ptr<ProgressIndicator> progress_;
  std::array<QLineEdit*, EDIT_BOX_COUNT> edits_{};
  std::unique_ptr<QStyle> textBoxStyle_;  // the boxes go first (see the destructor)
  std::map<TButton, QAbstractButton*> buttons_;
};

}  // namespace quarvel::ui
