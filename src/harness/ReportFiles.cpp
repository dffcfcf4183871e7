/*
 * Carries out the form's save, print and clear actions and adds a finished report to a cumulative
 * file.
 */
#include <string>
#include <vector>

#include "harness/CumulativeBlock.h"
#include "harness/MainForm.h"

namespace quarvel {

// FResultList stages the block this run adds; a wait for another run's
// append shows in the status line.
void TMainForm::AppendReportBlock(const std::string& fileName, TReportKind kind) {
  FResultList = CumulativeBlock(environment_, kind == TReportKind::Validation ? TReportFile::Validation
                                                                              : TReportFile::Benchmark,
                                window_.ReportLines());
  AppendCumulativeBlock(fileName, FResultList,
                        {[this](const std::string& notice) {
                           window_.ShowStatusNotice(notice);
                           // The append holds this thread while it waits, so the message loop
                           // cannot paint the notice; this draws it at once without letting user
                           // input in.
                           window_.RepaintNow();
                         },
                         [this] { window_.EndStatusNotice(); }});
}

void TMainForm::SaveButtonClick() {
  const TSaveDialogRequest request{SAVE_FILTER, environment_.ProgramFolder(), FResultsFileName};
  const std::optional<std::string> chosen = window_.RunSaveDialog(request);
  if (!chosen) return;
  // A failed save raises std::runtime_error, which passes through to the caller.
  window_.ReportSaveToFile(*chosen);
}

void TMainForm::PrintSpeedButtonClick() { window_.ReportPrint(PRINT_TITLE); }

void TMainForm::ClearButtonClick() { window_.ReportClear(); }

}  // namespace quarvel
