// TMainForm: the harness state and its handlers. It talks to the window only
// through IMainWindow and to the machine only through IHarnessEnvironment;
// every handler runs to completion on the window's thread. The members are
// implemented in one file per concern:
//   Selection.cpp        FunctionSelectionRadioGroupClick, address text
//   Events.cpp           OnCreate .. OnMessage, the default error display
//   Validation*.cpp      ValidateButtonClick, ErrorTrap, Validate1..Validate20,
//                        FillTestSetArray
//   BenchmarkData.cpp    FillTestStringArrays
//   Startup.cpp          FormCreate, FormDestroy, ClearAllEditBoxes, headers
//   BenchmarkEngine.cpp  SubBenchmark1/2, BenchmarkPosEX
//   SpreadDisplays.cpp   BenchmarkTest, AlignmentTest
//   ReportSort.cpp       SortRichEdit
//   RunAll.cpp           the run-all handlers
//   ReportFiles.cpp      save, print, clear, the append step
//   BatchMode.cpp        WMPOSTPROCESSING
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "candidates/CountedString.h"
#include "harness/BatchSwitches.h"
#include "harness/BenchmarkMeasurement.h"
#include "harness/CumulativeBlock.h"
#include "harness/FormEvents.h"
#include "harness/HarnessEnvironment.h"
#include "harness/MainWindowInterface.h"
#include "harness/ValidationObserver.h"
#include "harness/ValidationTestSet.h"

namespace quarvel {

inline constexpr int WM_POSTPROCESSING = 1025;

class TMainForm final : public IFormEvents {
 public:
  // The form on the real machine.
  explicit TMainForm(IMainWindow& window);
  // The form on a given environment (tests replay one).
  TMainForm(IMainWindow& window, IHarnessEnvironment& environment);
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  IMainWindow& Window() { return window_; }
  IHarnessEnvironment& Environment() { return environment_; }

  // ---- Selection -------------------------------------------------------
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
  // the tests of ValidationTestTable.h in order until one fails, then the
  // report line name TAB alignment digit TAB "Passed" or "Failed". An exception out of
  // the tests gives "Failed" without a message box.
  void ValidateCurrentCandidate();
  // Reports a failing input in a message box when ShowErrorDialogCheckBox
  // is ticked; does nothing otherwise.
  void ErrorTrap(int ValidateNo, CountedString SubS, CountedString S, int32_t Offset);
  // Hands a failing input to the validation observer, if one is set.
  // ErrorTrap does so for every input it reports; the tests that trap no
  // fault (8 to 11, 20) do so before the fault ends them.
  void ObserveFailingInput(int ValidateNo, CountedString SubS, CountedString S, int32_t Offset);
  // The observer of this form's validation runs; null (the window's case)
  // for none. The form does not own it.
  void SetValidationObserver(IValidationObserver* observer) { validationObserver_ = observer; }
  // What every test does first: tells the observer, shows the status line
  // "Running ValidateN" and repaints.
  void BeginValidate(int ValidateNo);
  // Maximum 2147483647 first, then the minimum, then the maximum, so the
  // minimum never exceeds the maximum on the way.
  void SetProgressRange(int32_t minimum, int32_t maximum);
  // The tests of PosExFunction, one row each in ValidationTests.def
  // (ValidationTestTable.h runs them in order); true when it passed.
#define QUARVEL_VALIDATION_TEST(name) bool name();
#include "harness/ValidationTests.def"
#undef QUARVEL_VALIDATION_TEST
  // Start-up builders: the 43 rows of test 1, and the benchmark table
  // (SubStrArray, StringArray) that test 16 and the benchmarks read.
  void FillTestSetArray();
  void FillTestStringArrays();

  std::vector<TTestSet> TestSetArray;
  // ---- end of Validation -------------------------------------------------

  // ---- Events: what the window's bindings call -------------------------
  // Each runs its handler under the default error display: an exception
  // that escapes the outermost handler is shown in a message box captioned
  // APPLICATION_TITLE and the event returns normally. A handler run from
  // inside another one (the harness setting the radio index or clicking a
  // button from code) lets its exception travel to the outer handler.
  static constexpr const char* APPLICATION_TITLE = "Quarvel";
  void OnCreate();                   // FormCreate
  void OnDestroy();                  // FormDestroy
  void OnRadioIndexChanged() override;        // FunctionSelectionRadioGroupClick
  void OnButtonClick(TButton button) override;  // the button's handler; CloseBitBtn closes the window
  void OnMessage(int message) override;       // WM_POSTPROCESSING: WMPOSTPROCESSING
  bool HandlerRunning() const override { return handlerDepth_ > 0; }
  void RunHandler(const std::function<void()>& handler);

  // ---- Start-up -------------------------------------------------------
  static constexpr const char* CHALLENGE_NAME = quarvel::CHALLENGE_NAME;
  static constexpr uint16_t MCW_EM = quarvel::MCW_EM;
  static constexpr int REPORT_TAB_STOPS[] = {90, 125, 170, 225};  // points

  // Start-up: clears the window, builds the test tables, selects entry 0,
  // reads the counter frequency, sets the caption and the file names, and
  // posts WM_POSTPROCESSING when there are command-line arguments.
  void FormCreate();
  // Shutdown: releases the staging list of the cumulative files.
  void FormDestroy();
  // Empties every edit box of the window.
  void ClearAllEditBoxes();
  // "%s   (%s with %s) (%s : %s)" of the design-time caption and the build
  // and processor texts.
  std::string ExtendedCaption(const std::string& designCaption);
  // The two header lines of a cumulative file block, formatted now.
  std::string ValidationHeaderLine1();
  std::string BenchmarkHeaderLine1();
  std::string HeaderLine2();

  // Harness state built by FormCreate.
  std::string FValidationFileName;
  std::string FBenchmarkFileName;
  std::string FResultsFileName;
  std::vector<std::string> FResultList;  // staging list of a cumulative file
  int64_t Frequency = 0;                 // counts per second of the counter
  std::vector<int64_t> NoOfTicksArray;   // one entry per rerun of the last sub-benchmark

  // ---- Benchmark engine (BenchmarkMeasurement.h measures) ---------------
  static constexpr uint32_t NOOFRERUNS = quarvel::NOOFRERUNS;
  static constexpr uint32_t MAXNOOFRUNSSUB1 = quarvel::MAXNOOFRUNSSUB1;
  static constexpr uint32_t MAXNOOFRUNSSUB2 = quarvel::MAXNOOFRUNSSUB2;
  static constexpr double SUBBENCH1SCALE = quarvel::SUBBENCH1SCALE;
  static constexpr double SUBBENCH2SCALE = quarvel::SUBBENCH2SCALE;

  using TBenchmarkPasses = quarvel::TBenchmarkPasses;
  void SetBenchmarkPassesForTesting(TBenchmarkPasses passes) { passes_ = passes; }

  // The two timed passes over the benchmark table, each giving the current
  // candidate's score (scaled by SUBBENCH1SCALE or SUBBENCH2SCALE).
  double SubBenchmark1();
  double SubBenchmark2();
  // One benchmark of the current candidate: its address shown, both
  // sub-benchmarks run, and the report line name, alignment digit and scores.
  void BenchmarkPosEX();

  // ---- Spread displays -------------------------------------------------
  // The largest spread between two report lines of the same entry (repeated
  // benchmarks), shown in the benchmark spread edit boxes.
  void BenchmarkTest();
  // The largest spread between two copies of one algorithm (its code
  // alignments), shown in the alignment spread edit boxes.
  void AlignmentTest();

  // ---- Run-all operations and result ordering --------------------------
  // The "Benchmark" button: one benchmark, a sort and both spread displays.
  void BenchmarkButtonClick();
  // "Validate All": every entry validated in index order, then the block
  // appended to the validation file.
  void ValidateAllButtonClick();
  // "Run All": every entry benchmarked with the spreads shown and the report
  // sorted, then the block appended to the benchmark file.
  void RunAllBenchmarksButtonClick();
  // "Bench Test": eleven rounds of the "Benchmark" button over every entry,
  // each round ending with one more benchmark of the entry of its number.
  void BenchTestButtonClick();
  // Stable ascending sort of the report area by the number after each
  // line's last TAB; raises "'%s' is not a valid floating point value" for a
  // key that is no number, keeping the exchanges made so far.
  void SortRichEdit();

  // ---- Report files ----------------------------------------------------
  enum class TReportKind { Validation, Benchmark };
  // Appends a block (two header lines formatted now, every report line, an
  // empty line) to the cumulative file; the file holds either its old or its
  // new contents whatever happens. Appends to one file from several runs
  // take turns; a run that has to wait says so in the status line
  // (CumulativeBlock.h).
  void AppendReportBlock(const std::string& fileName, TReportKind kind);
  // Saves the report to a file the user picks in the save dialog, which
  // offers the results file name in the program folder.
  void SaveButtonClick();
  // Prints the report as a job titled PRINT_TITLE.
  void PrintSpeedButtonClick();
  // Empties the report area.
  void ClearButtonClick();
  static constexpr const char* SAVE_FILTER = "Text files (*.txt)";
  static constexpr const char* PRINT_TITLE = "PosEx Benchmark Results";

  // ---- Batch mode ------------------------------------------------------
  // The message FormCreate posts: carries out the batch switches (delete the
  // cumulative files, then Validate All or Run All Benchmarks and close).
  // Without a display, a failure of a batch run (a file that cannot be
  // deleted, read or written) is shown as one line on standard error and
  // ends the program with exit code 1; with one, the window stays open.
  void WMPOSTPROCESSING();
  // True while batch mode runs its run-all action (the window may echo the
  // report and the status line to standard output then).
  bool BatchRunActive() const override { return batchRunDepth_ > 0; }
  std::string ReportChartSource() override;
  // The program's exit code: 1 once a batch run without a display failed.
  int ExitCode() const { return exitCode_; }

 private:
  // ---- Validation helpers ------------------------------------------------
  void AppendValidationLine(const std::string& name, const std::string& addressText, bool passed);
  // ---- end of Validation helpers -----------------------------------------

  // Shows a sub-benchmark's runs and result slots; its score.
  double ShowSubBenchmark(const TSubBenchmarkMeasurement& measurement);

  // The batch switches' actions, failures raised.
  void RunBatchSwitches(const TBatchSwitches& switches);

  IMainWindow& window_;
  IHarnessEnvironment& environment_;
  int handlerDepth_ = 0;
  TBenchmarkPasses passes_;
  int batchRunDepth_ = 0;
  IValidationObserver* validationObserver_ = nullptr;
  int exitCode_ = 0;
};

}  // namespace quarvel
