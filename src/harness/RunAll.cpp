#include "harness/MainForm.h"

namespace quarvel {
namespace {

constexpr int BENCH_TEST_REPETITIONS = 11;

}  // namespace

void TMainForm::BenchmarkButtonClick() {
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
  for (int index = 0; index < window_.RadioItemCount(); ++index) {
    window_.SetRadioItemIndex(index);
    BenchmarkPosEX();
    BenchmarkTest();
    AlignmentTest();
    if (window_.ReportLineCount() > 1) SortRichEdit();
  }
  window_.SetButtonCaption(TButton::RunAllBenchmarksButton, "Run All");
  AppendReportBlock(FBenchmarkFileName, TReportKind::Benchmark);
}

void TMainForm::BenchTestButtonClick() {
  window_.SetButtonCaption(TButton::BenchTestButton, "Running");
  window_.RepaintNow();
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
