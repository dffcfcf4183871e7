// The operations the harness needs from the window, on the Qt controls.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QStatusBar>
#include <cstdio>
#include <stdexcept>

#include "harness/TextLines.h"
#include "platform/FileContents.h"
#include "ui/Latin1Text.h"
#include "ui/ProgressIndicator.h"
#include "ui/MainWindow.h"
#include "ui/RadioGroup.h"
#include "ui/ReportArea.h"
#include "ui/SaveDialog.h"
#include "ui/TextFit.h"

namespace quarvel::ui {
namespace {

constexpr char NO_DEFAULT_PRINTER[] = "There is no default printer currently selected";

// Text on standard error as one line: line ends inside become spaces.
void WriteErrorLine(std::string text) {
  // The text arrives by value, so only this copy changes. Each character is replaced on its own: a
  // CR LF pair becomes two spaces.
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

QColor ColourOf(TEditColour colour, const QPalette& palette) {
  switch (colour) {
    case TEditColour::Green:
      return QColor(0, 128, 0);
    case TEditColour::Yellow:
      return Qt::yellow;
    case TEditColour::Red:
      return Qt::red;
    case TEditColour::Info:
      // Info, and a value that matches no case, ends at the palette's tooltip colour.
      // SetEditColour replaces the Base role alone, so a colour it set earlier does not alter this
      // one.
      break;
  }
  return palette.color(QPalette::ToolTipBase);
}

}  // namespace

std::string MainWindow::Caption() const { return ToBytes(windowTitle()); }

void MainWindow::SetCaption(const std::string& caption) { setWindowTitle(FromBytes(caption)); }

void MainWindow::Show() {
  show();
  // Brought to the front on a screen; the offscreen platform has no front.
  if (QGuiApplication::platformName() != "offscreen") raise();
}

void MainWindow::SetEnabled(bool enabled) { setEnabled(enabled); }

void MainWindow::RepaintNow() {
  // Dispatch reads and clears this flag once the handler has ended, and then drops the input the
  // chart window queued meanwhile.
  repaintedInHandler_ = true;
  progress_->Draw(false);
  // User input stays queued for a later call, but posted events are delivered: a private message
  // can reach event(), and so Dispatch, from inside this call.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A private message is an event whose type is the message number.
void MainWindow::PostMessage(int message) {
  // Both ends are accepted: 1000 and 65535 pass, 999 throws. event() hands a number outside the
  // range to QWidget::event, which would take it for one of Qt's own types.
  if (message < QEvent::User || message > QEvent::MaxUser)
    throw std::out_of_range("Private message numbers lie from 1000 to 65535");
  // The event must come from the heap, since Qt's queue takes ownership and deletes it after
  // delivery. The call returns before the message is handled.
  QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(message)));
}

// While a handler runs, closeEvent refuses this and sets closePending_; Dispatch then closes the
// window after the handler.
void MainWindow::Close() { close(); }

void MainWindow::ReportAppend(const std::string& line) {
  report_->AppendLine(line);
  EchoInBatchMode(line);
}

int MainWindow::ReportLineCount() const { return report_->LineCount(); }

std::string MainWindow::ReportLine(int index) const { return report_->Line(index); }

void MainWindow::ReportExchange(int first, int second) { report_->ExchangeLines(first, second); }

void MainWindow::ReportReplaceLines(const std::vector<std::string>& lines) { report_->ReplaceLines(lines); }

void MainWindow::ReportClear() { report_->ClearLines(); }

// Returns a copy, so the caller's lines stay as they are when the report changes later.
std::vector<std::string> MainWindow::ReportLines() const { return report_->Lines(); }

void MainWindow::ReportSetTabStops(const std::vector<int>& stopsInPoints) { report_->SetTabStops(stopsInPoints); }

// Byte for byte, CR LF after every line; the old file stays as it was when
// the new one cannot be written.
void MainWindow::ReportSaveToFile(const std::string& fileName) {
  platform::ReplaceFileContents(fileName, JoinTextLines(report_->Lines()));
}

void MainWindow::ReportPrint(const std::string& documentTitle) {
  // Calling an empty std::function would throw std::bad_function_call, so an unset source is
  // treated like one that returns no printer.
  const std::unique_ptr<QPrinter> printer = printerSource_ ? printerSource_() : nullptr;
  if (!printer) throw std::runtime_error(NO_DEFAULT_PRINTER);
  PrintReportLines(*printer, report_->Lines(), report_->TabStopsInPoints(), documentTitle);
}

void MainWindow::SetEditText(TEditBox box, const std::string& text) {
  QLineEdit* edit = edits_.at(static_cast<std::size_t>(box));
  const QString shown = FromBytes(text);
  // A repeated text skips both the setting and the measuring. FitText reads the text from the
  // control, so it has to follow setText.
  if (edit->text() != shown) {
    edit->setText(shown);
    FitText(*edit);
  }
  // setText leaves the cursor at the end. This also runs for an unchanged text, which undoes any
  // scrolling in the box.
  edit->setCursorPosition(0);  // show the start of a long text
}

void MainWindow::SetEditColour(TEditBox box, TEditColour colour) {
  QLineEdit* edit = edits_.at(static_cast<std::size_t>(box));
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, ColourOf(colour, palette));
  edit->setPalette(palette);
}

bool MainWindow::ShowErrorDialogChecked() const { return showErrorDialogCheckBox_->isChecked(); }

int MainWindow::RadioItemCount() const { return radioGroup_->Count(); }

std::string MainWindow::RadioItemText(int index) const { return radioGroup_->ItemText(index); }

int MainWindow::RadioItemIndex() const { return radioGroup_->ItemIndex(); }

// When the selection moves to another item, onIndexChanged runs inside this call, before it
// returns.
void MainWindow::SetRadioItemIndex(int index) { radioGroup_->SetItemIndex(index); }

void MainWindow::SetStatusText(const std::string& text) {
  statusBar_->showMessage(FromBytes(text));
  EchoInBatchMode(text);
}

// Inside a handler the bar is drawn when the harness repaints (and once
// more when the handler ends); outside one at once.
void MainWindow::SetProgressMin(int value) {
  progress_->SetMinimum(value);
  if (!HandlerRunning()) progress_->Draw(true);
}

void MainWindow::SetProgressMax(int value) {
  progress_->SetMaximum(value);
  if (!HandlerRunning()) progress_->Draw(true);
}

void MainWindow::SetProgressPosition(int value) {
  progress_->SetPosition(value);
  // The position is stored even when nothing is drawn, so the next drawing shows the latest value
  // and those in between are skipped.
  if (!HandlerRunning()) progress_->Draw(true);
}

void MainWindow::SetButtonCaption(TButton button, const std::string& caption) {
  buttons_.at(button)->setText(FromBytes(caption));
}

void MainWindow::ShowMessage(const std::string& text, const std::string& caption) {
  // Without a screen nobody could answer the box, and exec() would wait for ever in its own event
  // loop.
  if (!onScreen_) {
    WriteErrorLine(caption + ": " + text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, FromBytes(caption), FromBytes(text), QMessageBox::Ok, this);
  box.setObjectName("MessageBox");
  box.exec();
}

void MainWindow::ShowStatusNotice(const std::string& text) {
  // Only one earlier message is kept, so each notice has to end before the next begins: a second
  // one would save the first notice's text. EndStatusNotice also overwrites a status set in
  // between.
  statusBeforeNotice_ = statusBar_->currentMessage();
  statusBar_->showMessage(FromBytes(text));
  if (!onScreen_) WriteErrorLine(text);
}

void MainWindow::EndStatusNotice() { statusBar_->showMessage(statusBeforeNotice_); }

std::optional<std::string> MainWindow::RunSaveDialog(const TSaveDialogRequest& request) {
  return RunReportSaveDialog(this, request);
}

// Unlike RepaintNow this delivers user input too, so clicks and close requests can arrive while a
// handler is still running.
void MainWindow::ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace quarvel::ui
