// The report area: a read-only plain-text view over a list of byte lines.
// The list is what the harness reads back; the view shows every line as
// Latin-1 with its tab characters laid out at the tab stops.
#pragma once

#include <QPlainTextEdit>
#include <QTextOption>
#include <functional>
#include <string>
#include <vector>

namespace quarvel::ui {

class ReportArea : public QPlainTextEdit {
 public:
  explicit ReportArea(QWidget* parent);

  // A text holding line breaks (CR LF, CR or LF) becomes several lines, as
  // in any text control.
  void AppendLine(const std::string& text);
  int LineCount() const { return static_cast<int>(lines_.size()); }
  const std::string& Line(int index) const { return lines_.at(static_cast<std::size_t>(index)); }
  const std::vector<std::string>& Lines() const { return lines_; }
  void ExchangeLines(int first, int second);
  // All lines at once: one edit of the view from the first to the last line
  // that differs.
  void ReplaceLines(const std::vector<std::string>& lines);
  void ClearLines();

  // Runs after every change of the lines.
  std::function<void()> onLinesChanged;

  // Stops in points from the left edge of the text.
  void SetTabStops(const std::vector<int>& stopsInPoints);
  const std::vector<int>& TabStopsInPoints() const { return tabStopsInPoints_; }

 private:
  void ShowLine(int index);
  // Block edits of the view alone (the lines are kept by the caller).
  void RemoveBlock(int index);
  void InsertBlockBefore(int index, const std::string& line);
  void LinesChanged() const;

  std::vector<std::string> lines_;
  std::vector<int> tabStopsInPoints_;
};

}  // namespace quarvel::ui
