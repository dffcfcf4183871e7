#include "harness/MainForm.h"
#include "platform/PinnedThreads.h"

namespace quarvel {
namespace {

constexpr int BENCH_TEST_REPETITIONS = 11;

}  // namespace

// The benchmarks keep the window's thread on one processor while they run
// (see TThreadPin); the pin ends before a report header is built, so that
// the header still counts every processor the program may use.

void TMainForm::BenchmarkButtonClick() {
  const platform::TThreadPin pin;
  BenchmarkPosEX();
  if (window_.ReportLineCount() > 1) SortRichEdit();
  BenchmarkTest();
  AlignmentTest();
}

void TMainForm::ValidateAllButtonClick() {
  for (int index = 0; index < window_.RadioItemCount(); ++index) {
    window_.SetRadioItemIndex(index);
    ValidateCurrentCandidate();
  }
  window_.SetStatusText("Validate All Completed");
  AppendReportBlock(FValidationFileName, TReportKind::Validation);
}

void TMainForm::RunAllBenchmarksButtonClick() {
  window_.SetButtonCaption(TButton::RunAllBenchmarksButton, "Running");
  {
    const platform::TThreadPin pin;
    for (int index = 0; index < window_.RadioItemCount(); ++index) {
      window_.SetRadioItemIndex(index);
      BenchmarkPosEX();
      BenchmarkTest();
      AlignmentTest();
      if (window_.ReportLineCount() > 1) SortRichEdit();
    }
  }
  window_.SetButtonCaption(TButton::RunAllBenchmarksButton, "Run All");
  AppendReportBlock(FBenchmarkFileName, TReportKind::Benchmark);
}

void TMainForm::BenchTestButtonClick() {
  window_.SetButtonCaption(TButton::BenchTestButton, "Running");
  window_.RepaintNow();
  const platform::TThreadPin pin;
  for (int repetition = 0; repetition < BENCH_TEST_REPETITIONS; ++repetition) {
    for (int index = 0; index < window_.RadioItemCount(); ++index) {
      window_.SetRadioItemIndex(index);
      BenchmarkButtonClick();
      window_.RepaintNow();
    }
    window_.SetRadioItemIndex(repetition);
    BenchmarkButtonClick();
    window_.RepaintNow();
  }
  window_.SetButtonCaption(TButton::BenchTestButton, "Bench Test");
}

}  // namespace quarvel
