#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "cli/CliContext.h"
#include "cli/CliErrors.h"
#include "cli/ExitCodes.h"
#include "cli/ProgramText.h"
#include "harness/HarnessShutdown.h"
#include "sysinfo/SystemInfoUnit.h"
#include "sysinfo/TarnwickCPUID.h"

namespace quarvel::cli {
namespace {


// One line on standard error, prefixed with the program's name.
void ReportError(const std::string& message) { std::cerr << PROGRAM_NAME << ": " << message << '\n'; }

int RunParsed(CLI::App& app, TCliContext& context, int argc, char** argv) {
  // The first word that is no option names the subcommand.
  const auto known = app.get_subcommands([&](const CLI::App* command) { return argc > 1 && command->check_name(argv[1]); });
  if (argc > 1 && argv[1][0] != '-' && known.empty()) {
    ReportError(std::string("unknown subcommand '") + argv[1] + "' (run with --help for usage)");
    return EXIT_USAGE_ERROR;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    ReportError(std::string(error.what()) + " (run with --help for usage)");
    return EXIT_USAGE_ERROR;
  }

  try {
    return context.action();
  } catch (const UsageError& error) {
    ReportError(error.what());
    return EXIT_USAGE_ERROR;
  } catch (const std::exception& error) {
    ReportError(error.what());
    return EXIT_SYSTEM_ERROR;
  }
}

}  // namespace

int RunTerminalProgram(int argc, char** argv, std::vector<TCandidateUnderTest> table) {
  TCliContext context{std::move(table), {}};
  CLI::App app{"Validates and benchmarks the PosEx candidates from a terminal, with results on standard output "
               "as text, JSON or CSV.",
               PROGRAM_NAME};
  app.set_version_flag("--version", GetFormattedVersion());
  app.require_subcommand(1);
  app.footer("Exit codes: 0 every selected entry passed, 1 at least one failed, 2 usage error, "
             "3 system or file error; store import: 1 when a file was left out.\nRun 'quarvel-cli SUBCOMMAND --help' for a subcommand's options.");
  AddListCommand(app, context);
  AddValidateCommand(app, context);
  AddBenchCommand(app, context);
  AddCompareCommand(app, context);
  AddStoreCommand(app, context);
  AddFuzzCommand(app, context);

  // The start-up step the window's program runs too: the processor
  // identification that the file names and report headers read.
  InitTarnwickCPUID();
  const int exitCode = RunParsed(app, context, argc, argv);
  ReleaseHarnessGlobals();
  return exitCode;
}

}  // namespace quarvel::cli
