/*
 * Passes the window's events through RunHandler, which calls the form's handler and turns a
 * std::exception from the outermost one into a message box. Button clicks find their handler in a
 * table of member pointers.
 */
#include <exception>

#include "harness/MainForm.h"
#include "harness/NestingScope.h"

namespace quarvel {
namespace {

struct TButtonBinding {
  TButton button;
  void (TMainForm::*handler)();
};

constexpr TButtonBinding BUTTON_BINDINGS[] = {
    {TButton::ValidateButton, &TMainForm::ValidateButtonClick},
    {TButton::BenchmarkButton, &TMainForm::BenchmarkButtonClick},
    {TButton::ValidateAllButton, &TMainForm::ValidateAllButtonClick},
    {TButton::RunAllBenchmarksButton, &TMainForm::RunAllBenchmarksButtonClick},
    {TButton::BenchTestButton, &TMainForm::BenchTestButtonClick},
    {TButton::ClearButton, &TMainForm::ClearButtonClick},
    {TButton::SaveAsSpeedButton, &TMainForm::SaveButtonClick},
    {TButton::PrintSpeedButton, &TMainForm::PrintSpeedButtonClick},
};

}  // namespace

void TMainForm::RunHandler(const std::function<void()>& handler) {
  if (HandlerRunning()) {
    handler();
    return;
  }
  // Kept outside the inner block because the box opens only after scope has ended, so
  // HandlerRunning() is false while it shows; the exception object may be gone by then.
  std::string message;
  {
    TNestingScope scope(handlerDepth_);
    try {
      handler();
      return;
    } catch (const std::exception& error) {
      message = error.what();
    }
  }
  window_.ShowMessage(message, APPLICATION_TITLE);
}

void TMainForm::OnCreate() {
  RunHandler([this] { FormCreate(); });
}

void TMainForm::OnDestroy() {
  RunHandler([this] { FormDestroy(); });
}

void TMainForm::OnRadioIndexChanged() {
  RunHandler([this] { FunctionSelectionRadioGroupClick(); });
}

void TMainForm::OnButtonClick(TButton button) {
  RunHandler([this, button] {
    // Handled apart because closing is a call on the window, while the table holds TMainForm
    // members; a button found in neither does nothing.
    if (button == TButton::CloseBitBtn) {
      window_.Close();
      return;
    }
    for (const TButtonBinding& binding : BUTTON_BINDINGS)
      if (binding.button == button) (this->*binding.handler)();
  });
}

void TMainForm::OnMessage(int message) {
  RunHandler([this, message] {
    if (message == WM_POSTPROCESSING) WMPOSTPROCESSING();
  });
}

}  // namespace quarvel
