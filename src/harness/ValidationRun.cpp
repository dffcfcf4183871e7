// The single-candidate validation run, its report line and the failure
// report shared by the tests.
#include <string>
#include <string_view>

#include "harness/MainForm.h"
#include "harness/ReportLine.h"
#include "harness/ValidationTestTable.h"

namespace quarvel {
namespace {

// A string's characters as the message box shows them: the box takes
// zero-terminated text, so each string ends at its first zero byte and the
// rest of the message still shows.
std::string_view MessageText(CountedString s) {
  const int32_t length = LengthOf(s);
  if (length <= 0) return {};
  const std::string_view chars(s, static_cast<std::size_t>(length));
  return chars.substr(0, chars.find('\0'));
}

}  // namespace

std::string FailureMessage(int ValidateNo, CountedString SubS, CountedString S, int32_t Offset) {
  std::string message = "Function failed in Validate" + std::to_string(ValidateNo);
  message += " SubString: ";
  message += MessageText(SubS);
  message += " String: ";
  message += MessageText(S);
  message += " Offset: " + std::to_string(Offset);
  return message;
}

void TMainForm::ValidateButtonClick() {
  try {
    ValidateCurrentCandidate();
  } catch (...) {
    window_.SetStatusText("Validate Completed");
    throw;
  }
  window_.SetStatusText("Validate Completed");
}

void TMainForm::ValidateCurrentCandidate() {
  // One line per candidate, also when the repaint after it raises.
  bool appended = false;
  try {
    const std::string name = CurrentFunctionName();
    const std::string addressText = CurrentFunctionAddressText();
    bool passed = true;
    for (const TValidationTest validation : ValidationTests()) {
      if (!validation(*this)) {
        passed = false;
        break;
      }
    }
    if (passed)
      AppendValidationLine(name, addressText, true);
    else
      AppendValidationLine(CurrentFunctionName(), CurrentFunctionAddressText(), false);
    appended = true;
    window_.RepaintNow();
  } catch (...) {
    if (validationObserver_ != nullptr) validationObserver_->RunAborted(std::current_exception());
    if (!appended) AppendValidationLine(CurrentFunctionName(), CurrentFunctionAddressText(), false);
  }
}

void TMainForm::AppendValidationLine(const std::string& name, const std::string& addressText, bool passed) {
  window_.ReportAppend(ValidationReportLine(name, addressText.back(), passed));
}

void TMainForm::ErrorTrap(int ValidateNo, CountedString SubS, CountedString S, int32_t Offset) {
  ObserveFailingInput(ValidateNo, SubS, S, Offset);
  if (!window_.ShowErrorDialogChecked()) return;
  window_.ShowMessage(FailureMessage(ValidateNo, SubS, S, Offset), "Error");
}

void TMainForm::ObserveFailingInput(int ValidateNo, CountedString SubS, CountedString S, int32_t Offset) {
  if (validationObserver_ != nullptr) validationObserver_->InputFailed(ValidateNo, SubS, S, Offset);
}

void TMainForm::BeginValidate(int ValidateNo) {
  if (validationObserver_ != nullptr) validationObserver_->TestStarted(ValidateNo);
  window_.SetStatusText("Running Validate" + std::to_string(ValidateNo));
  window_.RepaintNow();
}

void TMainForm::SetProgressRange(int32_t minimum, int32_t maximum) {
  window_.SetProgressMax(2147483647);
  window_.SetProgressMin(minimum);
  window_.SetProgressMax(maximum);
}

}  // namespace quarvel
