// What the subcommands share: the entries they choose from and the action
// of the subcommand that was given. Each subcommand's file registers its own
// options and sets the action.
#pragma once

#include <functional>
#include <vector>

#include "harness/CandidateUnderTest.h"

namespace CLI {
class App;
}

namespace quarvel::cli {

// Whether the running executable is a terminal program of its own (its main
// calls RunTerminalProgram with argv as given), which a repeated run may
// start anew for each block of its rounds; a test that runs the program in
// its own process is not.
enum class TOwnProcess { StartsAnew, InTest };

struct TCliContext {
  // The candidate table, in table order.
  std::vector<TCandidateUnderTest> table;
  // The chosen subcommand's work; returns the exit code.
  std::function<int()> action;
  TOwnProcess process = TOwnProcess::InTest;
};

// Runs the terminal program on the given table; returns the exit code.
int RunTerminalProgram(int argc, char** argv, std::vector<TCandidateUnderTest> table,
                       TOwnProcess process = TOwnProcess::InTest);

// The subcommands, one file each.
void AddListCommand(CLI::App& app, TCliContext& context);
void AddValidateCommand(CLI::App& app, TCliContext& context);
void AddBenchCommand(CLI::App& app, TCliContext& context);
void AddCompareCommand(CLI::App& app, TCliContext& context);
void AddStoreCommand(CLI::App& app, TCliContext& context);
void AddFuzzCommand(CLI::App& app, TCliContext& context);

}  // namespace quarvel::cli
