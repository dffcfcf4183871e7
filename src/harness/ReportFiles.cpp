#include <string>
#include <vector>

#include "harness/MainForm.h"
#include "harness/TextLines.h"
#include "platform/FileLock.h"
#include "platform/FileReplacement.h"

namespace quarvel {

// Runs appending to one file take turns: the lock is held from reading the
// old contents to the rename of the new file, so no run's block is lost.
// The old contents are streamed into the new file (a cumulative file can
// be large); FResultList stages the block this run adds.
void TMainForm::AppendReportBlock(const std::string& fileName, TReportKind kind) {
  FResultList.clear();
  FResultList.push_back(kind == TReportKind::Validation ? ValidationHeaderLine1() : BenchmarkHeaderLine1());
  FResultList.push_back(HeaderLine2());
  for (std::string& line : window_.ReportLines()) FResultList.push_back(std::move(line));
  FResultList.emplace_back();

  const platform::TFileLock lock(fileName, [this, &fileName] {
    window_.ShowStatusNotice(WaitNotice(fileName));
    window_.RepaintNow();
  });
  if (lock.Waited()) window_.EndStatusNotice();
  // Whatever stands under the name and is no regular file (a folder, a
  // FIFO, a device, a dangling link) ends the append with a message and
  // stays as it is.
  platform::TFileReplacement file(fileName, platform::TOldContents::Read);
  TLineEndNormaliser normaliser;
  for (std::string_view piece = file.ReadOld(); !piece.empty(); piece = file.ReadOld())
    file.Write(normaliser.Piece(piece));
  file.Write(normaliser.Finish());
  file.Write(JoinTextLines(FResultList));
  file.Commit();
}

std::string TMainForm::WaitNotice(const std::string& fileName) {
  return "Waiting for another run to finish writing \"" + fileName + "\"";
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
