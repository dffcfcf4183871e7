#include "cli/Selection.h"

#include <CLI/CLI.hpp>
#include <fnmatch.h>

#include "cli/CliErrors.h"

namespace quarvel::cli {

void AddSelectionOptions(CLI::App& command, TSelectionOptions& options) {
  command.add_option("SELECTION", options.patterns,
                     "Entry names or shell-style globs (quote them: 'PosEx_Pirl_*'); none: every entry");
  command.add_flag("--all", options.all, "Every entry of the table (the default)");
}

TSelection SelectEntries(const std::vector<TCandidateUnderTest>& table, const TSelectionOptions& options) {
  if (options.all && !options.patterns.empty())
    throw UsageError("--all and entry names exclude each other");
  TSelection selection;
  std::vector<bool> chosen(table.size(), options.patterns.empty());
  for (const std::string& pattern : options.patterns) {
    bool matched = false;
    for (std::size_t index = 0; index < table.size(); ++index) {
      if (fnmatch(pattern.c_str(), table[index].name.c_str(), 0) == 0) {
        chosen[index] = true;
        matched = true;
      }
    }
    if (!matched) throw UsageError("no entry matches '" + pattern + "' (see 'quarvel-cli list')");
  }
  for (std::size_t index = 0; index < table.size(); ++index)
    if (chosen[index]) {
      selection.entries.push_back(table[index]);
      selection.indices.push_back(index);
    }
  selection.wholeTable = selection.entries.size() == table.size();
  return selection;
}

}  // namespace quarvel::cli
