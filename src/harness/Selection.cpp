#include <cinttypes>
#include <cstdio>

#include "candidates/CandidateTable.h"
#include "harness/HarnessGlobals.h"
#include "harness/MainForm.h"

namespace quarvel {

TMainForm::TMainForm(IMainWindow& window) : TMainForm(window, SystemEnvironment()) {}

TMainForm::TMainForm(IMainWindow& window, IHarnessEnvironment& environment)
    : window_(window), environment_(environment) {}

void TMainForm::FunctionSelectionRadioGroupClick() {
  PosExFunction = CandidateEntry(window_.RadioItemIndex()).function;
}

std::string TMainForm::CurrentFunctionName() const {
  return window_.RadioItemText(window_.RadioItemIndex());
}

std::string TMainForm::CurrentFunctionAddressText() const {
  char text[32];
  // The whole 64-bit entry address, upper-case hexadecimal; its last digit is
  // the placement residue that every report line carries.
  std::snprintf(text, sizeof text, "%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(PosExFunction));
  return text;
}

}  // namespace quarvel
