#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "cli/CliContext.h"
#include "cli/CliErrors.h"
#include "cli/ExitCodes.h"
#include "cli/FreshProcessRounds.h"
#include "cli/ProgramText.h"
#include "harness/HarnessShutdown.h"
#include "sysinfo/SystemInfoUnit.h"
#include "sysinfo/TarnwickCPUID.h"

namespace quarvel::cli {
namespace {


// One line on standard error, prefixed with the program's name.
void ReportError(const std::string& message) { std::cerr << PROGRAM_NAME << ": " << message << '\n'; }

// Parses the command line and runs the chosen subcommand; with parseOnly,
// ends after the parse, so that scripts and the documentation's examples can
// be checked without running anything.
int RunParsed(CLI::App& app, TCliContext& context, const bool& parseOnly, int argc, char** argv) {
  // The first word that is no option names the subcommand (the program's own
  // options take no values).
  int first = 1;
  while (first < argc && argv[first][0] == '-') ++first;
  const auto known =
      app.get_subcommands([&](const CLI::App* command) { return first < argc && command->check_name(argv[first]); });
  if (first < argc && known.empty()) {
    ReportError(std::string("unknown subcommand '") + argv[first] + "' (run with --help for usage)");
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
  if (parseOnly) return EXIT_ALL_PASSED;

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

int RunTerminalProgram(int argc, char** argv, std::vector<TCandidateUnderTest> table, TOwnProcess process) {
  // A repeated run's block of rounds, which this program started anew.
  if (process == TOwnProcess::StartsAnew && argc == 2 && argv[1] == ROUNDS_CHILD_ARGUMENT) {
    InitTarnwickCPUID();
    const int exitCode = TimeRoundsForParent(table);
    ReleaseHarnessGlobals();
    return exitCode;
  }
  TCliContext context{std::move(table), {}, process};
  CLI::App app{"Validates and benchmarks the PosEx candidates from a terminal, with results on standard output "
               "as text, JSON or CSV.",
               PROGRAM_NAME};
  app.set_version_flag("--version", std::string(PROGRAM_NAME) + " " + GetFormattedVersion(),
                       "Print the program's name and version and exit");
  bool parseOnly = false;
  app.add_flag("--parse-only", parseOnly,
               "Check the command line and end without running anything: exit code 0 when it is valid, "
               "2 with the reason otherwise (names and globs are matched only when the subcommand runs)");
  app.require_subcommand(1);
  app.footer("Exit codes: 0 every selected entry passed; 1 an entry failed its validation or a fuzz case or "
             "faulted in a benchmark, compare --fail-above found an entry slower beyond the limit, or store "
             "import left a file out; 2 usage error; 3 system or file error.\nRun 'quarvel-cli SUBCOMMAND --help' for a subcommand's options.");
  AddListCommand(app, context);
  AddValidateCommand(app, context);
  AddBenchCommand(app, context);
  AddCompareCommand(app, context);
  AddStoreCommand(app, context);
  AddFuzzCommand(app, context);

  // The start-up step the window's program runs too: the processor
  // identification that the file names and report headers read.
  InitTarnwickCPUID();
  const int exitCode = RunParsed(app, context, parseOnly, argc, argv);
  ReleaseHarnessGlobals();
  return exitCode;
}

}  // namespace quarvel::cli
