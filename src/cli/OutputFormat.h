// The output options every result-producing subcommand shares (--format,
// --output) and the writers of the three forms.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "cli/ResultTable.h"

namespace CLI {
class App;
}

namespace quarvel::cli {

enum class TOutputFormat { Text, Json, Csv };

struct TOutputOptions {
  TOutputFormat format = TOutputFormat::Text;
  std::string outputFile;  // empty: standard output
};

void AddOutputOptions(CLI::App& command, TOutputOptions& options);

// Aligned columns for a person, the notes under their rows, the summary.
std::string WriteText(const TResultTable& table);
// One header row of the CSV names, then one row per entry (RFC 4180 quoting,
// CR LF line ends).
std::string WriteCsv(const TResultTable& table);
// {"format_version", "kind", "context", "entries"}; see docs/cli-json.md.
std::string WriteJson(const TResultTable& table, const nlohmann::ordered_json& context);

// Raises SystemError naming the output file and the reason when it could
// not be written now (a missing folder, a folder or device under the name,
// no permission): run before the work whose results go there.
void CheckOutputFile(const TOutputOptions& options);

// Writes the table in the chosen form to standard output or to the output
// file. The file is replaced as a whole: on any error it keeps its old
// contents (or stays absent), the results go to standard output instead so
// that the run is not lost, and SystemError names the file and the reason.
// context is only computed for JSON.
void DeliverResults(const TResultTable& table, const TOutputOptions& options);

// "3 passed, 1 failed of 4", with ", 1 skipped" before " of" when any were.
std::string VerdictSummary(std::size_t total, std::size_t failed, std::size_t skipped);

// A string's bytes for JSON: each byte as the character of that code
// (Latin-1), so that any byte survives and the text stays valid UTF-8.
std::string Latin1ToUtf8(const std::string& bytes);
// Lower-case hexadecimal, two digits a byte.
std::string HexBytes(const std::string& bytes);
// A string's bytes for a terminal: printable ASCII as it is, every other
// byte as \xNN, cut after `limit` bytes with the total length named.
std::string PrintableBytes(const std::string& bytes, std::size_t limit = 64);

}  // namespace quarvel::cli
