#include "cli/CumulativeFiles.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "cli/CliErrors.h"
#include "harness/HeadlessWindow.h"
#include "harness/MainForm.h"
#include "platform/FileReplacement.h"

namespace quarvel::cli {

void AddCumulativeOption(CLI::App& command, bool& cumulative, const char* fileKind) {
  command.add_flag("--cumulative", cumulative,
                   std::string("Also append the block to the cumulative ") + fileKind +
                       " file in the current folder, as the window's run-all operation does (whole-table runs only)");
}

namespace {

// The form as the window starts it, which names the cumulative files after
// the version and the processor class.
struct TStartedForm {
  TStartedForm() : form(window) {
    window.onNotice = [](const std::string& notice) { std::cerr << "quarvel-cli: " << notice << '\n'; };
    form.FormCreate();
  }
  const std::string& FileName(TCumulativeKind kind) const {
    return kind == TCumulativeKind::Validation ? form.FValidationFileName : form.FBenchmarkFileName;
  }
  THeadlessWindow window;
  TMainForm form;
};

}  // namespace

void CheckCumulativeFile(TCumulativeKind kind) {
  try {
    const TStartedForm started;
    platform::CheckReplaceable(started.FileName(kind));
  } catch (const std::exception& error) {
    throw SystemError(error.what());
  }
}

void AppendCumulativeBlock(TCumulativeKind kind, const std::vector<std::string>& reportLines) {
  try {
    TStartedForm started;
    started.window.SetReportLines(reportLines);
    started.form.AppendReportBlock(started.FileName(kind), kind == TCumulativeKind::Validation
                                                               ? TMainForm::TReportKind::Validation
                                                               : TMainForm::TReportKind::Benchmark);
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
    outputError = std::current_exception();
  }
  if (cumulative) AppendCumulativeBlock(kind, reportLines);
  if (outputError) std::rethrow_exception(outputError);
}

}  // namespace quarvel::cli
