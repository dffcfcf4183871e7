#include "cli/Selection.h"

#include <CLI/CLI.hpp>
#include <fnmatch.h>

#include "cli/CliErrors.h"

namespace quarvel::cli {
namespace {

// Sets chosen[i] to Choose for each entry Pattern matches; raises
// UsageError when it matches none (What names the option, or is empty).
void Mark(const std::vector<TCandidateUnderTest>& table, const std::string& pattern, bool choose,
          std::vector<bool>& chosen, const std::string& what) {
  bool matched = false;
  for (std::size_t index = 0; index < table.size(); ++index)
    if (fnmatch(pattern.c_str(), table[index].name.c_str(), 0) == 0) {
      chosen[index] = choose;
      matched = true;
    }
  // An entry already in the wanted state still counts as matched, so excluding one the patterns
  // did not choose is no error.
  if (!matched) throw UsageError(what + "no entry matches '" + pattern + "' (see 'quarvel-cli list')");
}

}  // namespace

void AddSelectionOptions(CLI::App& command, TSelectionOptions& options) {
  command.add_option("SELECTION", options.patterns,
                     "Entry names or shell-style globs (quote them: 'PosEx_Pirl_*'); none: every entry");
  command.add_flag("--all", options.all, "Every entry of the table (the default)");
  command.add_option("--exclude", options.excludes,
                     "Leave out the entries this name or glob matches (may be given several times)")
      ->type_name("GLOB")
      ->allow_extra_args(false);
}

TSelection SelectEntries(const std::vector<TCandidateUnderTest>& table, const TSelectionOptions& options) {
  if (options.all && !options.patterns.empty())
    throw UsageError("--all and entry names exclude each other");
  TSelection selection;
  std::vector<bool> chosen(table.size(), options.patterns.empty());
  for (const std::string& pattern : options.patterns) Mark(table, pattern, true, chosen, "");
  for (const std::string& pattern : options.excludes) Mark(table, pattern, false, chosen, "--exclude: ");
  for (std::size_t index = 0; index < table.size(); ++index)
    if (chosen[index]) {
      selection.entries.push_back(table[index]);
      selection.indices.push_back(index);
    }
  // Names and globs each match an entry, so only --exclude can leave none:
  // a run of nothing would end as if everything had passed.
  if (selection.entries.empty() && !table.empty()) throw UsageError("--exclude leaves no entry in the selection");
  selection.wholeTable = selection.entries.size() == table.size();
  return selection;
}

}  // namespace quarvel::cli
