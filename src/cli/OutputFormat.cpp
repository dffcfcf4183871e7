#include "cli/OutputFormat.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>

#include "cli/CliErrors.h"
#include "cli/RunContext.h"
#include "platform/FileContents.h"
#include "platform/FileReplacement.h"

namespace quarvel::cli {
namespace {

using nlohmann::ordered_json;

// The cell's text for the text and CSV forms; absent and null values are
// empty.
std::string CellText(const ordered_json& row, const std::string& pointer) {
  const ordered_json::json_pointer where(pointer);
  if (!row.contains(where)) return {};
  const ordered_json& value = row.at(where);
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // Scores are whole numbers; write them without a fraction.
    if (number == static_cast<double>(static_cast<long long>(number))) return std::to_string(static_cast<long long>(number));
  }
  return value.dump();
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

void AddOutputOptions(CLI::App& command, TOutputOptions& options) {
  static const std::map<std::string, TOutputFormat> FORMATS = {
      {"text", TOutputFormat::Text}, {"json", TOutputFormat::Json}, {"csv", TOutputFormat::Csv}};
  command
      .add_option_function<std::string>(
          "--format", [&options](const std::string& name) { options.format = FORMATS.at(name); },
          "Output form: text (aligned columns, the default), json or csv")
      ->check(CLI::IsMember({"text", "json", "csv"}))
      ->type_name("FORMAT");
  command.add_option("--output", options.outputFile,
                     "Write the results to FILE instead of standard output (replaced as a whole, "
                     "or left as it was on error; checked before the run; when the write fails at the end the "
                     "results go to standard output)")
      ->type_name("FILE");
}

std::string WriteText(const TResultTable& table) {
  std::vector<const TColumn*> shown;
  for (const TColumn& column : table.columns)
    if (!column.heading.empty()) shown.push_back(&column);
  std::vector<std::size_t> widths;
  for (const TColumn* column : shown) widths.push_back(column->heading.size());
  std::vector<std::vector<std::string>> cells;
  for (const ordered_json& row : table.rows) {
    std::vector<std::string>& line = cells.emplace_back();
    for (std::size_t c = 0; c < shown.size(); ++c) {
      line.push_back(CellText(row, shown[c]->pointer));
      widths[c] = std::max(widths[c], line.back().size());
    }
  }
  auto writeLine = [&](std::string& out, const std::vector<std::string>& line) {
    std::string text;
    for (std::size_t c = 0; c < line.size(); ++c) {
      const std::string padding(widths[c] - line[c].size(), ' ');
      if (c > 0) text += "  ";
      text += shown[c]->alignRight ? padding + line[c] : line[c] + (c + 1 < line.size() ? padding : "");
    }
    out += text + '\n';
  };
  std::string out;
  std::vector<std::string> headings;
  for (const TColumn* column : shown) headings.push_back(column->heading);
  writeLine(out, headings);
  for (std::size_t r = 0; r < cells.size(); ++r) {
    writeLine(out, cells[r]);
    for (const std::string& note : table.notes[r]) out += "    " + note + '\n';
  }
  if (!table.summary.empty()) out += '\n';
  for (const std::string& line : table.summary) out += line + '\n';
  return out;
}

std::string WriteCsv(const TResultTable& table) {
  std::vector<const TColumn*> written;
  for (const TColumn& column : table.columns)
    if (!column.csvName.empty()) written.push_back(&column);
  std::string out;
  for (std::size_t c = 0; c < written.size(); ++c) out += (c ? "," : "") + CsvField(written[c]->csvName);
  out += "\r\n";
  for (const ordered_json& row : table.rows) {
    for (std::size_t c = 0; c < written.size(); ++c) out += (c ? "," : "") + CsvField(CellText(row, written[c]->pointer));
    out += "\r\n";
  }
  return out;
}

std::string WriteJson(const TResultTable& table, const ordered_json& context) {
  ordered_json document;
  document["format_version"] = JSON_FORMAT_VERSION;
  document["kind"] = table.kind;
  document["context"] = context;
  for (const auto& [key, value] : table.context.items()) document["context"][key] = value;
  document["entries"] = table.jsonEntries.empty() ? table.rows : table.jsonEntries;
  return document.dump(2) + '\n';
}

void CheckOutputFile(const TOutputOptions& options) {
  if (options.outputFile.empty()) return;
  try {
    platform::CheckReplaceable(options.outputFile, platform::TOldContents::Discard);
  } catch (const std::exception& error) {
    throw SystemError(error.what());
  }
}

void DeliverResults(const TResultTable& table, const TOutputOptions& options) {
  std::string bytes;
  switch (options.format) {
    case TOutputFormat::Text: bytes = WriteText(table); break;
    case TOutputFormat::Csv: bytes = WriteCsv(table); break;
    case TOutputFormat::Json: bytes = WriteJson(table, RunContext()); break;
  }
  const auto writeOut = [&bytes] {
    std::cout << bytes << std::flush;
    if (!std::cout) throw SystemError("Cannot write to standard output");
  };
  if (options.outputFile.empty()) return writeOut();
  try {
    platform::ReplaceFileContents(options.outputFile, bytes);
  } catch (const std::exception& error) {
    writeOut();
    throw SystemError(std::string(error.what()) + " (the results went to standard output instead)");
  }
}

std::string Latin1ToUtf8(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
}

std::string HexBytes(const std::string& bytes) {
  constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    hex += DIGITS[code >> 4];
    hex += DIGITS[code & 15];
  }
  return hex;
}

std::string PrintableBytes(const std::string& bytes, std::size_t limit) {
  constexpr char DIGITS[] = "0123456789abcdef";
  std::string text = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto code = static_cast<unsigned char>(bytes[i]);
    if (code >= 0x20 && code < 0x7F && code != '\\' && code != '"') {
      text += static_cast<char>(code);
    } else {
      text += "\\x";
      text += DIGITS[code >> 4];
      text += DIGITS[code & 15];
    }
  }
  text += '"';
  if (bytes.size() > limit) text += "...";
  text += " (" + std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte)" : " bytes)");
  return text;
}

std::string VerdictSummary(std::size_t total, std::size_t failed, std::size_t skipped) {
  return std::to_string(total - failed - skipped) + " passed, " + std::to_string(failed) + " failed" +
         (skipped > 0 ? ", " + std::to_string(skipped) + " skipped" : std::string()) + " of " + std::to_string(total);
}

}  // namespace quarvel::cli
