#include <string>
#include <vector>

#include "harness/MainForm.h"
#include "harness/TextLines.h"
#include "platform/FileContents.h"

namespace quarvel {

void TMainForm::AppendReportBlock(const std::string& fileName, TReportKind kind) {
  // Whatever stands under the name is read: a folder or an unreadable file
  // ends the append with the read error and stays as it is.
  if (platform::PathExists(fileName))
    FResultList = SplitTextLines(platform::ReadFileContents(fileName));
  else
    FResultList.clear();
  FResultList.push_back(kind == TReportKind::Validation ? ValidationHeaderLine1() : BenchmarkHeaderLine1());
  FResultList.push_back(HeaderLine2());
  for (std::string& line : window_.ReportLines()) FResultList.push_back(std::move(line));
  FResultList.emplace_back();
  platform::ReplaceFileContents(fileName, JoinTextLines(FResultList));
}

void TMainForm::SaveButtonClick() {
  const TSaveDialogRequest request{SAVE_FILTER, environment_.ProgramFolder(), FResultsFileName};
  const std::optional<std::string> chosen = window_.RunSaveDialog(request);
  if (!chosen) return;
  window_.ReportSaveToFile(*chosen);
}

void TMainForm::PrintSpeedButtonClick() { window_.ReportPrint(PRINT_TITLE); }

void TMainForm::ClearButtonClick() { window_.ReportClear(); }

}  // namespace quarvel
