// quarvel-cli with the broken candidates of the battery tests planted after
// the table's entries, so that the end-to-end tests can watch the built
// program report a failing candidate.
#include "cli/CliContext.h"
#include "support/BrokenCandidates.h"

int main(int argc, char** argv) {
  std::vector<quarvel::TCandidateUnderTest> table = quarvel::BuiltInCandidates();
  for (const quarvel::testing::BrokenCase& broken : quarvel::testing::BrokenCases())
    table.push_back({broken.name, broken.function});
  return quarvel::cli::RunTerminalProgram(argc, argv, std::move(table), quarvel::cli::TOwnProcess::StartsAnew);
}
