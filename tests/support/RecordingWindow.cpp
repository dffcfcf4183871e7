/*
 * Test double whose setters append to the public records, or overwrite them, instead of drawing
 * anything. Control comes back to the code under test through the three hooks: a changed radio
 * index, a button click, and each message taken from the queue. An empty hook is skipped, so a
 * test wires only what it needs. Printing and saving both work on the current report lines.
 */
#include "support/RecordingWindow.h"

#include <stdexcept>
#include <utility>

#include "candidates/CandidateTable.h"
#include "harness/TextLines.h"
#include "platform/FileContents.h"

namespace quarvel::testing {

RecordingWindow::RecordingWindow(std::vector<std::string> radioItems) : radioItems_(std::move(radioItems)) {}

std::string RecordingWindow::EditText(TEditBox box) const {
  auto found = editTexts.find(box);
  return found == editTexts.end() ? std::string() : found->second;
}

void RecordingWindow::ReportExchange(int first, int second) {
  // at() rejects an index past the end with std::out_of_range; a negative one becomes a huge
  // std::size_t and is rejected the same way.
  std::swap(report.at(static_cast<std::size_t>(first)), report.at(static_cast<std::size_t>(second)));
}

// As the real window does: CR LF after every line, written to a temporary
// file that replaces the old one only when complete.
void RecordingWindow::ReportSaveToFile(const std::string& fileName) {
  platform::ReplaceFileContents(fileName, JoinTextLines(report));
}

void RecordingWindow::ReportPrint(const std::string& documentTitle) {
  // Thrown before the job is recorded, so a refused print leaves printJobs as it was.
  if (!hasPrinter) throw std::runtime_error("There is no default printer currently selected");
  printJobs.emplace_back(documentTitle, report);
}

void RecordingWindow::SetEditText(TEditBox box, const std::string& text) {
  editTexts[box] = text;
  // The map keeps only the latest text per box; this list also shows repeated writes and their
  // order across boxes.
  editWrites.push_back(box);
}

void RecordingWindow::SetRadioItemIndex(int index) {
  // Choosing the item already chosen runs no hook. The index is not checked against the item
  // count.
  if (index == radioIndex_) return;
  // Stored before the hook runs, so a hook that asks RadioItemIndex() sees the new choice.
  radioIndex_ = index;
  if (onRadioIndexChanged) onRadioIndexChanged();
}

void RecordingWindow::SetProgressMin(int value) {
  progressMin = value;
  progressEvents.push_back({ProgressEvent::Min, value});
}

void RecordingWindow::SetProgressMax(int value) {
  progressMax = value;
  progressEvents.push_back({ProgressEvent::Max, value});
}

void RecordingWindow::SetProgressPosition(int value) {
  progressPosition = value;
  progressEvents.push_back({ProgressEvent::Position, value});
}

void RecordingWindow::ClickButton(TButton button) {
  if (onButtonClick) onButtonClick(button);
}

std::optional<std::string> RecordingWindow::RunSaveDialog(const TSaveDialogRequest& request) {
  saveDialogRequests.push_back(request);
  return saveDialogAnswer;
}

void RecordingWindow::ProcessMessages() {
  while (!postedMessages.empty()) {
    int message = postedMessages.front();
    // Taken off the queue before the hook runs, so a hook may post again or call ProcessMessages()
    // itself without meeting the same message twice. Messages posted by a hook are handled in this
    // same loop.
    postedMessages.pop_front();
    if (onMessage) onMessage(message);
  }
}

std::vector<std::string> CandidateRadioItems() {
  std::vector<std::string> items;
  for (const TCandidateEntry& entry : CandidateEntries()) items.push_back(entry.name);
  return items;
}

}  // namespace quarvel::testing
