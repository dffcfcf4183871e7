// The CSV form: one header row of the columns' CSV names, then one row per
// table row, quoted as RFC 4180 asks, with CR LF line ends.
#include "cli/ResultWriters.h"

namespace quarvel::cli {
namespace {

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string WriteCsvTable(const TResultTable& table, const TContextSource&) {
  std::vector<std::size_t> written;
  for (std::size_t c = 0; c < table.columns.size(); ++c)
    if (!table.columns[c].csvName.empty()) written.push_back(c);
  std::string out;
  for (std::size_t w = 0; w < written.size(); ++w) out += (w ? "," : "") + CsvField(table.columns[written[w]].csvName);
  out += "\r\n";
  for (const TTableRow& row : table.rows) {
    for (std::size_t w = 0; w < written.size(); ++w) out += (w ? "," : "") + CsvField(CellText(row.cells[written[w]]));
    out += "\r\n";
  }
  return out;
}

}  // namespace
}  // namespace quarvel::cli

QUARVEL_RESULT_WRITER(Csv, {"csv", "csv", 2, false, quarvel::cli::WriteCsvTable})
