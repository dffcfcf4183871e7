// The output options every result-producing subcommand shares (--format,
// --output), and the delivery of a result table in the chosen form.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "cli/ResultWriters.h"

namespace CLI {
class App;
}

namespace quarvel::cli {

struct TOutputOptions {
  std::string format = TEXT_FORMAT;  // a writer's name (ResultWriters.h)
  std::string outputFile;            // empty: standard output
};

// --format (one value per registered writer of the kinds of result the
// subcommand produces) and --output.
void AddOutputOptions(CLI::App& command, TOutputOptions& options, const std::vector<results::TDocumentKind>& kinds);

// Raises UsageError when the chosen form does not write results of Kind
// (bench --sweep --format markdown): run before the work.
void CheckFormatWrites(const TOutputOptions& options, results::TDocumentKind kind, const std::string& command);

// Raises SystemError naming the output file and the reason when it could
// not be written now (a missing folder, a folder or device under the name,
// no permission): run before the work whose results go there.
void CheckOutputFile(const TOutputOptions& options);

// Writes the table in the chosen form to standard output or to the output
// file. The file is replaced as a whole: on any error it keeps its old
// contents (or stays absent), the results go to standard output instead so
// that the run is not lost, and SystemError names the file and the reason.
// The context (RunContext by default) is only built by a form that writes
// it.
void DeliverResults(const TResultTable& table, const TOutputOptions& options);
void DeliverResults(const TResultTable& table, const TOutputOptions& options, const TContextSource& context);

// Writes bytes to standard output, or replaces the output file with them as
// DeliverResults does.
void DeliverBytes(const std::string& bytes, const std::string& outputFile);

// A string's bytes for a terminal: printable ASCII as it is, every other
// byte as \xNN, cut after `limit` bytes with the total length named.
std::string PrintableBytes(const std::string& bytes, std::size_t limit = 64);

}  // namespace quarvel::cli
