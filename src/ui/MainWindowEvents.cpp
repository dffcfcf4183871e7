// Events of the window, handed to the form's bindings one at a time.
#include <QCloseEvent>
#include <QEvent>
#include <cstdio>
#include <utility>

#include "harness/FormEvents.h"
#include "ui/MainWindow.h"
#include "ui/ProgressIndicator.h"

namespace quarvel::ui {

void MainWindow::AttachForm(IFormEvents& form) { form_ = &form; }

bool MainWindow::HandlerRunning() const { return form_ != nullptr && form_->HandlerRunning(); }

template <typename Binding>
void MainWindow::Dispatch(Binding&& binding) {
  if (!form_) return;
  binding();
  if (HandlerRunning()) return;
  // The chart window waited with the main window; what was done to it
  // meanwhile is stale by now (a close request minutes late, a click on a
  // chart since redrawn), so it is dropped rather than replayed.
  if (std::exchange(repaintedInHandler_, false) && chartWindow_) chartWindow_->DropQueuedInput();
  progress_->Draw(true);
  if (closePending_) {
    closePending_ = false;
    close();
  }
}

void MainWindow::RadioIndexChanged() {
  Dispatch([this] { form_->OnRadioIndexChanged(); });
}

void MainWindow::ClickButton(TButton button) {
  Dispatch([this, button] { form_->OnButtonClick(button); });
}

bool MainWindow::event(QEvent* event) {
  const int type = event->type();
  if (type >= QEvent::User && type <= QEvent::MaxUser) {
    Dispatch([this, type] { form_->OnMessage(type); });
    return true;
  }
  return QWidget::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (HandlerRunning()) {
    closePending_ = true;
    // An ignored close event keeps the window open; Dispatch repeats the close when the outermost
    // handler is done.
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void MainWindow::EchoInBatchMode(const std::string& text) const {
  // Before a form is attached nothing is echoed.
  if (!form_ || !form_->BatchRunActive()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace quarvel::ui
