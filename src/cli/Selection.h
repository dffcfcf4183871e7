// Which entries a subcommand runs: entry names, shell-style globs, or every
// entry (the default, also spelled --all).
#pragma once

#include <string>
#include <vector>

#include "harness/CandidateUnderTest.h"

namespace CLI {
class App;
}

namespace quarvel::cli {

struct TSelectionOptions {
  std::vector<std::string> patterns;  // names or globs; none: every entry
  bool all = false;
  std::vector<std::string> excludes;  // names or globs left out of the selection
};

// Registers the positional SELECTION, --all and --exclude on a subcommand.
void AddSelectionOptions(CLI::App& command, TSelectionOptions& options);

struct TSelection {
  std::vector<TCandidateUnderTest> entries;  // in table order, each once
  std::vector<std::size_t> indices;          // their places in the table
  bool wholeTable = false;                   // every entry of the table
};

// The selected entries less the excluded ones. Raises UsageError naming a
// pattern or an exclusion that matches no entry, exclusions that leave no
// entry, or --all given together with names.
TSelection SelectEntries(const std::vector<TCandidateUnderTest>& table, const TSelectionOptions& options);

}  // namespace quarvel::cli
