// The text form: aligned columns for a person, the notes under their rows,
// then the summary.
#include <algorithm>

#include "cli/ResultWriters.h"

namespace quarvel::cli {
namespace {

std::string WriteTextTable(const TResultTable& table, const TContextSource&) {
  std::vector<std::size_t> shown;
  for (std::size_t c = 0; c < table.columns.size(); ++c)
    if (!table.columns[c].heading.empty()) shown.push_back(c);
  std::vector<std::size_t> widths;
  for (std::size_t c : shown) widths.push_back(table.columns[c].heading.size());
  std::vector<std::vector<std::string>> lines;
  for (const TTableRow& row : table.rows) {
    std::vector<std::string>& line = lines.emplace_back();
    for (std::size_t s = 0; s < shown.size(); ++s) {
      line.push_back(CellText(row.cells[shown[s]]));
      widths[s] = std::max(widths[s], line.back().size());
    }
  }
  // A right-aligned cell is padded in front; a left-aligned one behind,
  // except at the end of the line.
  const auto writeLine = [&](std::string& out, const std::vector<std::string>& line) {
    for (std::size_t s = 0; s < line.size(); ++s) {
      const std::string padding(widths[s] - line[s].size(), ' ');
      if (s > 0) out += "  ";
      out += table.columns[shown[s]].alignRight ? padding + line[s] : line[s] + (s + 1 < line.size() ? padding : "");
    }
    out += '\n';
  };
  std::string out;
  std::vector<std::string> headings;
  for (std::size_t c : shown) headings.push_back(table.columns[c].heading);
  writeLine(out, headings);
  for (std::size_t r = 0; r < lines.size(); ++r) {
    writeLine(out, lines[r]);
    for (const std::string& note : table.rows[r].notes) out += "    " + note + '\n';
  }
  if (!table.summary.empty()) out += '\n';
  for (const std::string& line : table.summary) out += line + '\n';
  return out;
}

}  // namespace
}  // namespace quarvel::cli

QUARVEL_RESULT_WRITER(Text, {quarvel::cli::TEXT_FORMAT, "text (aligned columns, the default)", 0, true,
                             quarvel::cli::WriteTextTable})
