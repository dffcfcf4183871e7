// What the harness needs from the window platform, and nothing more. The Qt
// window implements it for the screen; a recording double implements it for
// the tests. Controls are named as on the window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarvel {

// The eleven text boxes, in the order the window owns them.
enum class TEditBox {
  AddressEdit,
  ResultEdit,
  SpreadBench1Edit,
  SpreadBench2Edit,
  FunctionNameEdit,
  MaxSpreadBenchPercentageEdit,
  AlignSpreadBench1Edit,
  AlignSpreadBench2Edit,
  AlignMaxSpreadBenchPercentageEdit,
  AlignFunctionName1Edit,
  AlignFunctionName2Edit,
};
inline constexpr int EDIT_BOX_COUNT = 11;

// Background of a text box: the information (tooltip) colour, or a grade.
enum class TEditColour { Info, Green, Yellow, Red };

enum class TButton {
  ValidateButton,
  BenchmarkButton,
  ValidateAllButton,
  RunAllBenchmarksButton,
  BenchTestButton,
  ClearButton,
  SaveAsSpeedButton,
  PrintSpeedButton,
  CloseBitBtn,
};

struct TSaveDialogRequest {
  std::string filter;         // "Text files (*.txt)"
  std::string initialFolder;
  std::string fileName;
};

class IMainWindow {
 public:
  virtual ~IMainWindow() = default;

  // Window.
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void Show() = 0;
  virtual void SetEnabled(bool enabled) = 0;
  // Draws every pending change without handling user input.
  virtual void RepaintNow() = 0;
  // Posts a private message; the message loop hands it to the form later.
  virtual void PostMessage(int message) = 0;
  virtual void Close() = 0;

  // Report area: lines of text; tab characters are kept.
  virtual void ReportAppend(const std::string& line) = 0;
  virtual int ReportLineCount() const = 0;
  virtual std::string ReportLine(int index) const = 0;
  virtual void ReportExchange(int first, int second) = 0;
  // Replaces every line at once with Lines (the same number of lines or
  // not); one change of the area however many lines differ.
  virtual void ReportReplaceLines(const std::vector<std::string>& lines) = 0;
  virtual void ReportClear() = 0;
  virtual std::vector<std::string> ReportLines() const = 0;
  virtual void ReportSetTabStops(const std::vector<int>& stopsInPoints) = 0;
  // Both raise std::runtime_error with the platform's message on failure;
  // a failed save leaves an existing file as it was.
  virtual void ReportSaveToFile(const std::string& fileName) = 0;
  virtual void ReportPrint(const std::string& documentTitle) = 0;

  // Text boxes.
  virtual void SetEditText(TEditBox box, const std::string& text) = 0;
  virtual void SetEditColour(TEditBox box, TEditColour colour) = 0;

  // Check box.
  virtual bool ShowErrorDialogChecked() const = 0;

  // Radio group. Setting a different index runs the form's selection handler.
  virtual int RadioItemCount() const = 0;
  virtual std::string RadioItemText(int index) const = 0;
  virtual int RadioItemIndex() const = 0;
  virtual void SetRadioItemIndex(int index) = 0;

  // Status bar, progress bar.
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetProgressMin(int value) = 0;
  virtual void SetProgressMax(int value) = 0;
  virtual void SetProgressPosition(int value) = 0;

  // Buttons: caption, and running the click action from code.
  virtual void SetButtonCaption(TButton button, const std::string& caption) = 0;
  virtual void ClickButton(TButton button) = 0;

  // Modal message box with one OK button.
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;

  // Whether the window is seen on a screen. Without one, a message box is
  // one line on standard error, and batch mode ends a run that failed.
  virtual bool HasDisplay() const { return true; }
  // A notice in the status line that is no step of a run (waiting for a
  // file another run is writing); without a display it also goes to
  // standard error. EndStatusNotice shows the status text of before again.
  virtual void ShowStatusNotice(const std::string& text) { SetStatusText(text); }
  virtual void EndStatusNotice() {}

  // Modal save dialog; the chosen file name, or nothing when cancelled.
  virtual std::optional<std::string> RunSaveDialog(const TSaveDialogRequest& request) = 0;

  // Handles every pending message.
  virtual void ProcessMessages() = 0;
};

}  // namespace quarvel
