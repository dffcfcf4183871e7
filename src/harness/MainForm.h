// TMainForm: the harness state and its handlers. It talks to the window only
// through IMainWindow; every handler runs to completion on the window's
// thread. The members are implemented in one file per concern:
//   Selection.cpp        FunctionSelectionRadioGroupClick, address text
//   Validation*.cpp      ValidateButtonClick, ErrorTrap, Validate1..Validate20,
//                        FillTestSetArray
//   BenchmarkData.cpp    FillTestStringArrays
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

#include "candidates/CountedString.h"
#include "harness/MainWindowInterface.h"
#include "harness/ValidationTestSet.h"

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

  // ---- Validation --------------------------------------------------------
  // The "Validate" button: the single-candidate run, then the status line
  // "Validate Completed".
  void ValidateButtonClick();
  // The single-candidate run (also run by Validate All once per entry):
  // Validate1..Validate20 in order until one fails, then the report line
  // name TAB alignment digit TAB "Passed" or "Failed". An exception out of
  // the tests gives "Failed" without a message box.
  void ValidateCurrentCandidate();
  // Reports a failing input in a message box when ShowErrorDialogCheckBox
  // is ticked; does nothing otherwise.
  void ErrorTrap(int ValidateNo, CountedString SubS, CountedString S, int32_t Offset);
  // The twenty tests of PosExFunction; true when it passed.
  bool Validate1();
  bool Validate2();
  bool Validate3();
  bool Validate4();
  bool Validate5();
  bool Validate6();
  bool Validate7();
  bool Validate8();
  bool Validate9();
  bool Validate10();
  bool Validate11();
  bool Validate12();
  bool Validate13();
  bool Validate14();
  bool Validate15();
  bool Validate16();
  bool Validate17();
  bool Validate18();
  bool Validate19();
  bool Validate20();
  // Start-up builders: the 43 rows of test 1, and the benchmark table
  // (SubStrArray, StringArray) that test 16 and the benchmarks read.
  void FillTestSetArray();
  void FillTestStringArrays();

  std::vector<TTestSet> TestSetArray;
  // ---- end of Validation -------------------------------------------------

 private:
  // ---- Validation helpers ------------------------------------------------
  // Status line "Running ValidateN" and a repaint.
  void BeginValidate(int ValidateNo);
  // Maximum 2147483647 first, then the minimum, then the maximum, so the
  // minimum never exceeds the maximum on the way.
  void SetProgressRange(int32_t minimum, int32_t maximum);
  void AppendValidationLine(const std::string& name, const std::string& addressText, bool passed);
  // ---- end of Validation helpers -----------------------------------------

  IMainWindow& window_;
};

}  // namespace quarvel
