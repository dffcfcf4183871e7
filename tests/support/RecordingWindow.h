// A window without a screen for the harness tests. It keeps everything the
// harness writes (report lines, status texts, progress range and positions,
// edit texts and colours, captions, message boxes, printed and saved
// reports), answers the check box and the save dialog as the test says, and
// hands radio changes, button clicks and posted messages to hooks the test
// wires to the form.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/MainWindowInterface.h"

namespace quarvel::testing {

// Records and answers are public members: a test sets the answers before driving the harness and
// reads the records afterwards. The getters return the same members the setters write, so harness
// code that reads its own output back gets what it wrote.
class RecordingWindow : public IMainWindow {
 public:
  struct MessageBox {
    std::string text;
    std::string caption;
  };
  // One call of a progress setter: which of the three it was, and the value it was given.
  struct ProgressEvent {
    enum Kind { Min, Max, Position } kind;
    int value;
  };

  // Takes the item texts by value and keeps them for the window's life; no method here changes
  // them.
  explicit RecordingWindow(std::vector<std::string> radioItems);

  // Hooks: what the window's event bindings would run.
  std::function<void()> onRadioIndexChanged;
  std::function<void(TButton)> onButtonClick;
  // Called by ProcessMessages() once per queued message. While it is empty, messages are still
  // taken off the queue, and are lost.
  std::function<void(int)> onMessage;

  // Answers.
  bool showErrorDialogChecked = false;
  // RunSaveDialog() returns this as it stands for each request, so it is nullopt until a test sets
  // a file name.
  std::optional<std::string> saveDialogAnswer;
  // When false, ReportPrint() throws instead of recording a job.
  bool hasPrinter = true;
  bool hasDisplay = true;

  // Records.
  std::string caption;
  bool shown = false;
  bool enabled = true;
  bool closed = false;
  int repaints = 0;
  std::vector<std::string> report;
  // Counts ReportReplaceLines() calls only; appending, exchanging and clearing change the report
  // without counting here.
  int reportReplacements = 0;
  std::vector<int> tabStops;
  // Every status text in the order set, repeats included; StatusText() gives the last.
  std::vector<std::string> statusTexts;
  std::vector<std::string> statusNotices;
  int statusNoticeEnds = 0;
  // The three setters share one list so that their order relative to each other can be checked:
  // minimum 0, maximum 10, position 3 leaves three events in that order.
  std::vector<ProgressEvent> progressEvents;
  // Latest values only. The starting 0, 100, 0 are defaults and have no events in progressEvents.
  int progressMin = 0, progressMax = 100, progressPosition = 0;
  // A box never written has no entry here; EditText() then returns an empty string without adding
  // one.
  std::map<TEditBox, std::string> editTexts;
  std::map<TEditBox, TEditColour> editColours;
  std::vector<TEditBox> editWrites;
  std::map<TButton, std::string> buttonCaptions;
  std::vector<MessageBox> messageBoxes;
  std::vector<TSaveDialogRequest> saveDialogRequests;
  // Filled by PostMessage() and emptied from the front by ProcessMessages(), so nothing posted
  // takes effect until the harness pumps messages.
  std::deque<int> postedMessages;
  // Document title and a copy of the report as it was when printed; later changes to the report
  // leave it alone.
  std::vector<std::pair<std::string, std::vector<std::string>>> printJobs;

  std::string StatusText() const { return statusTexts.empty() ? std::string() : statusTexts.back(); }
  std::string EditText(TEditBox box) const;

  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& text) override { caption = text; }
  void Show() override { shown = true; }
  void SetEnabled(bool value) override { enabled = value; }
  void RepaintNow() override { ++repaints; }
  void PostMessage(int message) override { postedMessages.push_back(message); }
  // Only sets the flag: queued messages stay queued and the window goes on recording.
  void Close() override { closed = true; }

  void ReportAppend(const std::string& line) override { report.push_back(line); }
  int ReportLineCount() const override { return static_cast<int>(report.size()); }
  std::string ReportLine(int index) const override { return report.at(static_cast<std::size_t>(index)); }
  void ReportExchange(int first, int second) override;
  // Lines are copied in whole, and the count tells a test that the report was rewritten in one go,
  // not line by line.
  void ReportReplaceLines(const std::vector<std::string>& lines) override {
    report = lines;
    ++reportReplacements;
  }
  void ReportClear() override { report.clear(); }
  std::vector<std::string> ReportLines() const override { return report; }
  void ReportSetTabStops(const std::vector<int>& stops) override { tabStops = stops; }
  void ReportSaveToFile(const std::string& fileName) override;
  void ReportPrint(const std::string& documentTitle) override;

  void SetEditText(TEditBox box, const std::string& text) override;
  void SetEditColour(TEditBox box, TEditColour colour) override { editColours[box] = colour; }

  bool ShowErrorDialogChecked() const override { return showErrorDialogChecked; }

  int RadioItemCount() const override { return static_cast<int>(radioItems_.size()); }
  // Throws std::out_of_range for an index outside the list, negative ones included.
  std::string RadioItemText(int index) const override { return radioItems_.at(static_cast<std::size_t>(index)); }
  int RadioItemIndex() const override { return radioIndex_; }
  void SetRadioItemIndex(int index) override;

  void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
  void SetProgressMin(int value) override;
  void SetProgressMax(int value) override;
  void SetProgressPosition(int value) override;

  void SetButtonCaption(TButton button, const std::string& text) override { buttonCaptions[button] = text; }
  void ClickButton(TButton button) override;

  void ShowMessage(const std::string& text, const std::string& boxCaption) override {
    messageBoxes.push_back({text, boxCaption});
  }
  bool HasDisplay() const override { return hasDisplay; }
  void ShowStatusNotice(const std::string& text) override { statusNotices.push_back(text); }
  void EndStatusNotice() override { ++statusNoticeEnds; }
  std::optional<std::string> RunSaveDialog(const TSaveDialogRequest& request) override;
  void ProcessMessages() override;

 private:
  std::vector<std::string> radioItems_;
  // Item 0 counts as chosen from the start, so SetRadioItemIndex(0) on a new window runs no hook.
  int radioIndex_ = 0;
};

// The radio items of the real window: the candidate table's names.
std::vector<std::string> CandidateRadioItems();

}  // namespace quarvel::testing
