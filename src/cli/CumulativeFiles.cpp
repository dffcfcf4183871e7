/*
 * Guards and performs the append of a run's block to its cumulative file. CheckResultFiles belongs
 * before the run, so that a bad option or an unusable file costs no work; DeliverResultsAndBlock
 * belongs after it and hands out the results before it appends the block. Check and append derive
 * the file name in the same way from the kind and the system environment, so both concern the same
 * file.
 */
#include "cli/CumulativeFiles.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "cli/CliErrors.h"
#include "harness/CumulativeBlock.h"
#include "harness/HarnessEnvironment.h"
#include "platform/FileReplacement.h"

namespace quarvel::cli {

void AddCumulativeOption(CLI::App& command, bool& cumulative, const char* fileKind) {
  command.add_flag("--cumulative", cumulative,
                   std::string("Also append the block to the cumulative ") + fileKind +
                       " file in the current folder, as the window's run-all operation does (whole-table runs only)");
}

namespace {

TReportFile FileOf(TCumulativeKind kind) {
  return kind == TCumulativeKind::Validation ? TReportFile::Validation : TReportFile::Benchmark;
}

}  // namespace

void CheckCumulativeFile(TCumulativeKind kind) {
  try {
    platform::CheckReplaceable(ReportFileNames(SystemEnvironment()).Of(FileOf(kind)));
  } catch (const std::exception& error) {
    throw SystemError(error.what());
  }
}

void CheckResultFiles(const TOutputOptions& output, bool cumulative, TCumulativeKind kind, bool wholeTable,
                      bool candidatesLoaded) {
  // The option rules come before the file checks, so a refused combination is reported as a usage
  // error whatever the state of the files.
  if (cumulative && candidatesLoaded)
    throw UsageError("--cumulative keeps runs of the built-in table only: leave out --candidate");
  if (cumulative && !wholeTable)
    throw UsageError("--cumulative needs the whole table: the cumulative file holds complete runs only");
  CheckOutputFile(output);
  if (cumulative) CheckCumulativeFile(kind);
}

void AppendCumulativeBlock(TCumulativeKind kind, const std::vector<std::string>& reportLines) {
  try {
    IHarnessEnvironment& environment = SystemEnvironment();
    // The qualifier selects the harness function, not the one of the same name being defined here.
    quarvel::AppendCumulativeBlock(ReportFileNames(environment).Of(FileOf(kind)),
                                   CumulativeBlock(environment, FileOf(kind), reportLines),
                                   {[](const std::string& notice) { std::cerr << "quarvel-cli: " << notice << '\n'; }, {}});
  } catch (const std::exception& error) {
    throw SystemError(error.what());
  }
}

void DeliverResultsAndBlock(const TResultTable& table, const TOutputOptions& output, bool cumulative,
                            TCumulativeKind kind, const std::vector<std::string>& reportLines) {
  std::exception_ptr outputError;
  try {
    DeliverResults(table, output);
  } catch (const SystemError&) {
    // Held back so that the block of a finished run is still appended. Exceptions of other types
    // leave at once and skip the append.
    outputError = std::current_exception();
  }
  if (cumulative) AppendCumulativeBlock(kind, reportLines);
  if (outputError) std::rethrow_exception(outputError);
}

}  // namespace quarvel::cli
