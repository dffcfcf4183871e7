// Events of the window, handed to the form's bindings one at a time.
#include <QCloseEvent>
#include <QEvent>
#include <cstdio>

#include "harness/MainForm.h"
#include "ui/MainWindow.h"
#include "ui/ProgressIndicator.h"

namespace quarvel::ui {
namespace {

class DepthScope {
 public:
  explicit DepthScope(int& depth) : depth_(depth) { ++depth_; }
  ~DepthScope() { --depth_; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  int& depth_;
};

}  // namespace

void MainWindow::AttachForm(TMainForm& form) { form_ = &form; }

template <typename Binding>
void MainWindow::Dispatch(Binding&& binding) {
  if (!form_) return;
  {
    DepthScope scope(handlerDepth_);
    binding();
  }
  if (handlerDepth_ == 0) progress_->Draw(true);
  if (handlerDepth_ == 0 && closePending_) {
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
  if (handlerDepth_ > 0) {
    closePending_ = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void MainWindow::EchoInBatchMode(const std::string& text) const {
  if (!form_ || !form_->BatchRunActive()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace quarvel::ui
