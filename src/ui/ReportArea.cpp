/*
 * Keeps the report twice, as byte lines in lines_ and as text blocks in the document, and edits
 * both together. Line i is block i, except that an empty report still has one empty block. Each
 * change of the lines ends in LinesChanged, which must come last so that the callback sees list
 * and view in step.
 */
#include "ui/ReportArea.h"

#include <QScrollBar>
#include <algorithm>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "harness/TextLines.h"
#include "ui/Latin1Text.h"
#include "ui/TabStops.h"

namespace quarvel::ui {
ReportArea::ReportArea(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Read-only for the user, but the text can still be selected and copied.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void ReportArea::AppendLine(const std::string& text) {
  std::vector<std::string> parts = SplitTextLines(text);
  if (parts.empty()) parts.emplace_back();  // an empty text is one empty line
  for (std::string& line : parts) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // An empty document is one empty block: the first line goes into it.
    if (!lines_.empty()) cursor.insertBlock();
    cursor.insertText(FromBytes(line));
    // Moved only after the view has taken the text. The list is no longer empty now, so the next
    // part starts a new block.
    lines_.push_back(std::move(line));
  }
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  LinesChanged();
}

void ReportArea::ExchangeLines(int first, int second) {
  // Both indexes are checked before the swap, so a bad one throws with nothing changed. The swap
  // comes first because ShowLine reads from lines_.
  std::swap(lines_.at(static_cast<std::size_t>(first)), lines_.at(static_cast<std::size_t>(second)));
  ShowLine(first);
  ShowLine(second);
  LinesChanged();
}

void ReportArea::ReplaceLines(const std::vector<std::string>& lines) {
  if (lines.size() != lines_.size()) {
    QStringList texts;
    for (const std::string& line : lines) texts.append(FromBytes(line));
    setPlainText(texts.join(QChar('\n')));
    lines_ = lines;
    LinesChanged();
    return;
  }
  std::size_t first = 0;
  while (first < lines.size() && lines[first] == lines_[first]) ++first;
  // Equal lists change nothing and run no callback. Two empty lists also leave here, which keeps
  // the size() - 1 below from wrapping.
  if (first == lines.size()) return;
  // The search from the end needs no bound, as line first is known to differ and stops it.
  std::size_t last = lines.size() - 1;
  while (lines[last] == lines_[last]) --last;

  // One line moved up (as a sort moves a new line into place): two block
  // edits instead of rewriting every line between its old and new place.
  if (std::equal(lines.begin() + first + 1, lines.begin() + last + 1, lines_.begin() + first) &&
      lines[first] == lines_[last]) {
    // Old A B C D and new A D B C give first 1 and last 3: block 3 goes and D is inserted before
    // block 1. Removing first keeps both numbers valid. Here first is below last, so a block
    // always remains.
    RemoveBlock(static_cast<int>(last));
    InsertBlockBefore(static_cast<int>(first), lines[first]);
    lines_ = lines;
    LinesChanged();
    return;
  }

  QStringList texts;
  for (std::size_t line = first; line <= last; ++line) texts.append(FromBytes(lines[line]));
  QTextCursor cursor(document()->findBlockByNumber(static_cast<int>(first)));
  // Selects from the start of block first to the end of block last; each newline in the inserted
  // text opens a block, so the block count stays the same.
  cursor.setPosition(document()->findBlockByNumber(static_cast<int>(last)).position(), QTextCursor::KeepAnchor);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(texts.join(QChar('\n')));
  lines_ = lines;
  LinesChanged();
}

void ReportArea::RemoveBlock(int index) {
  const QTextBlock block = document()->findBlockByNumber(index);
  QTextCursor cursor(block);
  if (block.next().isValid()) {
    // Reaching the start of the next block takes the separator along, so no empty block is left.
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
  } else {  // the last block: take the separator before it
    cursor.movePosition(QTextCursor::PreviousBlock);
    cursor.movePosition(QTextCursor::EndOfBlock);
    // length() counts the block's separator: "abc" has length 4, and its text ends at position +
    // 3.
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
  }
  cursor.removeSelectedText();
}

void ReportArea::InsertBlockBefore(int index, const std::string& line) {
  QTextCursor cursor(document()->findBlockByNumber(index));
  cursor.insertText(FromBytes(line));
  // The split comes after the new text and pushes the old text of this block into the next one.
  cursor.insertBlock();
}

void ReportArea::LinesChanged() const {
  if (onLinesChanged) onLinesChanged();
}

void ReportArea::ShowLine(int index) {
  QTextCursor cursor(document()->findBlockByNumber(index));
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(FromBytes(lines_[static_cast<std::size_t>(index)]));
}

void ReportArea::ClearLines() {
  lines_.clear();
  clear();
  LinesChanged();
}

void ReportArea::SetTabStops(const std::vector<int>& stopsInPoints) {
  tabStopsInPoints_ = stopsInPoints;
  // Qt takes tab positions in pixels, so points are scaled by the screen's resolution.
  const double pixelsPerPoint = logicalDpiX() / POINTS_PER_INCH;
  QList<QTextOption::Tab> tabs;
  for (int stop : stopsInPoints) tabs.append(QTextOption::Tab(stop * pixelsPerPoint, QTextOption::LeftTab));
  // Changes a copy of the current option, so its other settings, such as the wrap mode, are kept.
  QTextOption option = document()->defaultTextOption();
  option.setTabs(tabs);
  option.setTabStopDistance(DEFAULT_TAB_POINTS * pixelsPerPoint);
  document()->setDefaultTextOption(option);
}

}  // namespace quarvel::ui
