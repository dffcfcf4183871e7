// The window interface without a screen, for running the harness's own
// validation and benchmark steps where no window exists (the terminal
// program, the validation workers). It keeps the report lines, shows one
// radio item (the candidate under test) and ignores everything drawn. No
// message box is ever shown and the check box is never ticked.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/MainWindowInterface.h"

namespace quarvel {

class THeadlessWindow final : public IMainWindow {
 public:
  // The name the single radio item shows: the candidate under test.
  void SetCandidateName(std::string name) { candidateName_ = std::move(name); }
  // Replaces the report lines.
  void SetReportLines(std::vector<std::string> lines) { report_ = std::move(lines); }
  // Where a notice goes (waiting for a file another run is writing); none:
  // nowhere.
  std::function<void(const std::string&)> onNotice;

  std::string Caption() const override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void Show() override {}
  void SetEnabled(bool) override {}
  void RepaintNow() override {}
  void PostMessage(int) override {}
  void Close() override {}

  void ReportAppend(const std::string& line) override { report_.push_back(line); }
  int ReportLineCount() const override { return static_cast<int>(report_.size()); }
  std::string ReportLine(int index) const override { return report_.at(static_cast<std::size_t>(index)); }
  void ReportExchange(int first, int second) override;
  void ReportReplaceLines(const std::vector<std::string>& lines) override { report_ = lines; }
  void ReportClear() override { report_.clear(); }
  std::vector<std::string> ReportLines() const override { return report_; }
  void ReportSetTabStops(const std::vector<int>&) override {}
  // There is no report area to save or print: both raise.
  void ReportSaveToFile(const std::string& fileName) override;
  void ReportPrint(const std::string& documentTitle) override;

  void SetEditText(TEditBox, const std::string&) override {}
  void SetEditColour(TEditBox, TEditColour) override {}
  bool ShowErrorDialogChecked() const override { return false; }

  int RadioItemCount() const override { return 1; }
  std::string RadioItemText(int) const override { return candidateName_; }
  int RadioItemIndex() const override { return 0; }
  void SetRadioItemIndex(int) override {}

  void SetStatusText(const std::string&) override {}
  void SetProgressMin(int) override {}
  void SetProgressMax(int) override {}
  void SetProgressPosition(int) override {}

  void SetButtonCaption(TButton, const std::string&) override {}
  void ClickButton(TButton) override {}
  void ShowMessage(const std::string&, const std::string&) override {}
  bool HasDisplay() const override { return false; }
  void ShowStatusNotice(const std::string& text) override {
    if (onNotice) onNotice(text);
  }
  void EndStatusNotice() override {}
  std::optional<std::string> RunSaveDialog(const TSaveDialogRequest&) override { return std::nullopt; }
  void ProcessMessages() override {}

 private:
  std::string caption_;
  std::string candidateName_;
  std::vector<std::string> report_;
};

}  // namespace quarvel
