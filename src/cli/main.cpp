// quarvel-cli: the test bench from a terminal, for scripts and CI.
#include "cli/CliContext.h"

int main(int argc, char** argv) {
  return quarvel::cli::RunTerminalProgram(argc, argv, quarvel::BuiltInCandidates(),
                                          quarvel::cli::TOwnProcess::StartsAnew);
}
