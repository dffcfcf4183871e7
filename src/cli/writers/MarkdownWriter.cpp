// The form a pull request shows: the text form's summary (for a comparison,
// which figure was compared and what a ratio means) as a list above a
// Markdown table of the text form's columns, numbers aligned right, and
// the notes under rows after the table.
#include <string_view>

#include "cli/ResultWriters.h"

namespace quarvel::cli {
namespace {

// A cell's text inside a Markdown table: the characters that would end the
// cell or start markup escaped, line breaks as spaces.
std::string MarkdownCell(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '|': out += "\\|"; break;
      case '\\': out += "\\\\"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '*': case '_': case '`': case '[': case ']':
        out += '\\';
        out += c;
        break;
      case '\r': case '\n': out += ' '; break;
      default: out += c;
    }
  }
  return out;
}

std::string WriteMarkdownTable(const TResultTable& table, const TContextSource&) {
  std::vector<std::size_t> shown;
  for (std::size_t c = 0; c < table.columns.size(); ++c)
    if (!table.columns[c].heading.empty()) shown.push_back(c);
  std::string out;
  for (const std::string& line : table.summary)
    if (!line.empty()) out += "- " + MarkdownCell(line) + "\n";
  if (!out.empty()) out += "\n";
  out += "|";
  for (std::size_t c : shown) out += " " + MarkdownCell(table.columns[c].heading) + " |";
  out += "\n|";
  for (std::size_t c : shown) out += table.columns[c].alignRight ? " ---: |" : " --- |";
  out += "\n";
  std::vector<std::string> notes;
  for (const TTableRow& row : table.rows) {
    out += "|";
    for (std::size_t c : shown) out += " " + MarkdownCell(CellText(row.cells[c])) + " |";
    out += "\n";
    for (const std::string& note : row.notes) notes.push_back(note);
  }
  if (!notes.empty()) {
    out += "\n";
    for (const std::string& note : notes) out += "- " + MarkdownCell(note) + "\n";
  }
  return out;
}

}  // namespace
}  // namespace quarvel::cli

QUARVEL_RESULT_WRITER(Markdown, {"markdown", "markdown (a table for a pull request)", 6, true,
                                 quarvel::cli::WriteMarkdownTable,
                                 {quarvel::results::TDocumentKind::Benchmark, quarvel::results::TDocumentKind::Comparison}})
