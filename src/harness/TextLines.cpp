/*
 * Splits and joins whole texts, or normalises a text in pieces, where two flags carry the line
 * state from one Piece call to the next until Finish closes the text.
 */
#include "harness/TextLines.h"

namespace quarvel {

std::vector<std::string> SplitTextLines(std::string_view Text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t end = Text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = Text.size();
    lines.emplace_back(Text.substr(start, end - start));
    // CR is tested before LF, so CR LF is one end but LF CR is two: "a\n\rb" gives "a", "", "b".
    if (end < Text.size() && Text[end] == '\r') ++end;
    if (end < Text.size() && Text[end] == '\n') ++end;
    start = end;
  }
  return lines;
}

std::string JoinTextLines(const std::vector<std::string>& Lines) {
  std::size_t size = 0;
  for (const std::string& line : Lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : Lines) text.append(line).append("\r\n");
  return text;
}

std::string_view TLineEndNormaliser::Piece(std::string_view Text) {
  out_.clear();
  out_.reserve(Text.size() + Text.size() / 8);
  std::size_t start = 0;
  // An empty piece keeps the flag, as the LF may still follow.
  if (afterCR_ && !Text.empty()) {
    if (Text[0] == '\n') start = 1;
    afterCR_ = false;
  }
  while (start < Text.size()) {
    const std::size_t end = Text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      out_.append(Text.substr(start));
      lineOpen_ = true;
      break;
    }
    out_.append(Text.substr(start, end - start)).append("\r\n");
    lineOpen_ = false;
    start = end + 1;
    if (Text[end] == '\r') {
      // CR LF is already written; "a\r" then "\nb" gives "a\r\n" then "b".
      if (start == Text.size()) afterCR_ = true;
      else if (Text[start] == '\n') ++start;
    }
  }
  return out_;
}

std::string_view TLineEndNormaliser::Finish() {
  // Both flags end cleared, so another text can follow.
  afterCR_ = false;
  if (!lineOpen_) return {};
  lineOpen_ = false;
  return "\r\n";
}

}  // namespace quarvel
