// TMainForm: the harness state and its handlers. It talks to the window only
// through IMainWindow; every handler runs to completion on the window's
// thread. The members are implemented in one file per concern:
//   Selection.cpp        FunctionSelectionRadioGroupClick, address text
//   Validation*.cpp      ValidateButtonClick, ErrorTrap, Validate1..Validate20
//   Startup.cpp          FormCreate, FormDestroy, ClearAllEditBoxes, headers
//   BenchmarkEngine.cpp  SubBenchmark1/2, BenchmarkPosEX
//   SpreadDisplays.cpp   BenchmarkTest, AlignmentTest
//   RunAll.cpp           the run-all handlers and SortRichEdit
//   ReportFiles.cpp      save, print, clear, the append step
//   BatchMode.cpp        WMPOSTPROCESSING
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness/MainWindowInterface.h"

namespace quarvel {

inline constexpr int WM_POSTPROCESSING = 1025;

class TMainForm {
 public:
  explicit TMainForm(IMainWindow& window);
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  IMainWindow& Window() { return window_; }

  // Selection of the current candidate: stores the function of the selected
  // radio item in PosExFunction; raises "Invalid function number" outside
  // the table and then leaves PosExFunction unchanged.
  void FunctionSelectionRadioGroupClick();
  // The selected item's text, and PosExFunction's entry address as 16
  // upper-case hexadecimal digits (its last digit is the residue modulo 16).
  std::string CurrentFunctionName() const;
  std::string CurrentFunctionAddressText() const;

 private:
  IMainWindow& window_;
};

}  // namespace quarvel
