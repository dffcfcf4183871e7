/*
 * Registers the output options of a command and carries its finished results to a file or to
 * standard output. The chosen writer first renders the whole table into one string, and only then
 * does DeliverBytes touch the destination. CheckOutputFile belongs before the work, so that a bad
 * path is found early, while DeliverResults comes after it. Failures to write leave as
 * SystemError, a format that does not fit the results as UsageError.
 */
#include "cli/OutputFormat.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/CliErrors.h"
#include "cli/RunContext.h"
#include "platform/FileContents.h"
#include "platform/FileReplacement.h"
#include "platform/PrintableText.h"

namespace quarvel::cli {
namespace {

// "text, json, csv or gbench"
std::string FormList(const std::vector<const TResultWriter*>& writers) {
  std::string forms;
  for (std::size_t w = 0; w < writers.size(); ++w)
    forms += (w == 0 ? "" : w + 1 < writers.size() ? ", " : " or ") + writers[w]->description;
  return forms;
}

}  // namespace

void AddOutputOptions(CLI::App& command, TOutputOptions& options, const std::vector<results::TDocumentKind>& kinds) {
  std::vector<std::string> names;
  const std::vector<const TResultWriter*> writers = ResultWritersFor(kinds);
  for (const TResultWriter* writer : writers) names.push_back(writer->name);
  const std::string forms = FormList(writers);
  // Only names of writers that serve at least one of the command's kinds pass; the help shows
  // their descriptions instead. CLI11 runs this check on a given value, not on the default.
  command.add_option("--format", options.format, "Output form: " + forms)
      ->check(CLI::IsMember(names))
      ->type_name("FORMAT");
  command.add_option("--output", options.outputFile,
                     "Write the results to FILE instead of standard output (replaced as a whole, "
                     "or left as it was on error; checked before the run; when the write fails at the end the "
                     "results go to standard output)")
      ->type_name("FILE");
}

// Needed beside the check at parsing for commands with several kinds: a format may write one of
// them and so be accepted, yet not write the kind this run produces.
void CheckFormatWrites(const TOutputOptions& options, results::TDocumentKind kind, const std::string& command) {
  if (WritesKind(ResultWriter(options.format), kind)) return;
  const std::vector<const TResultWriter*> writers = ResultWritersFor({kind});
  std::string names;
  for (std::size_t w = 0; w < writers.size(); ++w)
    names += (w == 0 ? "" : w + 1 < writers.size() ? ", " : " or ") + writers[w]->name;
  throw UsageError("--format " + options.format + " does not write " + results::KindName(kind) + " results; " +
                   command + " writes " + names);
}

void CheckOutputFile(const TOutputOptions& options) {
  if (options.outputFile.empty()) return;
  try {
    platform::CheckReplaceable(options.outputFile, platform::TOldContents::Discard);
  } catch (const std::exception& error) {
    // Rethrown as SystemError, so that callers see the same error type here as from DeliverBytes.
    throw SystemError(error.what());
  }
}

void DeliverResults(const TResultTable& table, const TOutputOptions& options) {
  DeliverResults(table, options, RunContext);
}

void DeliverResults(const TResultTable& table, const TOutputOptions& options, const TContextSource& context) {
  DeliverBytes(ResultWriter(options.format).write(table, context), options.outputFile);
}

void DeliverBytes(const std::string& bytes, const std::string& outputFile) {
  const auto writeOut = [&bytes] {
    // The flush must come before the stream is tested, since a failed write of buffered bytes may
    // show only then.
    std::cout << bytes << std::flush;
    if (!std::cout) throw SystemError("Cannot write to standard output");
  };
  if (outputFile.empty()) return writeOut();
  try {
    platform::ReplaceFileContents(outputFile, bytes);
  } catch (const std::exception& error) {
    // Runs before the throw so that the results of a finished run are not lost with the file; the
    // command still ends in an error. If standard output fails too, the error from writeOut leaves
    // instead.
    writeOut();
    throw SystemError(std::string(error.what()) + " (the results went to standard output instead)");
  }
}

// Cuts to the limit before escaping, so long input costs no more than its shown part. The count is
// of all the bytes: six bytes with a limit of 4 end in "... (6 bytes)".
std::string PrintableBytes(const std::string& bytes, std::size_t limit) {
  std::string text = "\"" + platform::PrintableText(std::string_view(bytes).substr(0, limit), limit, "\\\"") + "\"";
  if (bytes.size() > limit) text += "...";
  text += " (" + std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte)" : " bytes)");
  return text;
}

}  // namespace quarvel::cli
