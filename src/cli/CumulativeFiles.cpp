#include "cli/CumulativeFiles.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/CliErrors.h"
#include "harness/HeadlessWindow.h"
#include "harness/MainForm.h"

namespace quarvel::cli {

void AddCumulativeOption(CLI::App& command, bool& cumulative, const char* fileKind) {
  command.add_flag("--cumulative", cumulative,
                   std::string("Also append the block to the cumulative ") + fileKind +
                       " file in the current folder, as the window's run-all operation does (whole-table runs only)");
}

void AppendCumulativeBlock(TCumulativeKind kind, const std::vector<std::string>& reportLines) {
  try {
    THeadlessWindow window;
    window.onNotice = [](const std::string& notice) { std::cerr << "quarvel-cli: " << notice << '\n'; };
    TMainForm form(window);
    // Start-up names the files after the version and the processor class.
    form.FormCreate();
    window.SetReportLines(reportLines);
    if (kind == TCumulativeKind::Validation)
      form.AppendReportBlock(form.FValidationFileName, TMainForm::TReportKind::Validation);
    else
      form.AppendReportBlock(form.FBenchmarkFileName, TMainForm::TReportKind::Benchmark);
  } catch (const std::exception& error) {
    throw SystemError(error.what());
  }
}

}  // namespace quarvel::cli
