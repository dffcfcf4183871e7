/*
 * Resolves an optional baseline name to a table entry or a position among the loaded names, and
 * words why a prepared loaded baseline cannot be timed.
 */
#include "engine/BaselineChoice.h"

#include "engine/EngineErrors.h"

namespace quarvel::engine {

std::optional<TBaselineChoice> ChooseBaseline(const std::vector<TCandidateUnderTest>& table,
                                              const std::vector<std::string>& loadedNames,
                                              const std::optional<std::string>& name) {
  if (table.empty()) throw TEngineError("the table has no entry to time against");
  // The pointer aims into the caller's table, which must outlive the choice unchanged.
  if (!name) return TBaselineChoice{table.front().name, &table.front(), std::nullopt};
  for (const TCandidateUnderTest& entry : table)
    if (entry.name == *name) return TBaselineChoice{entry.name, &entry, std::nullopt};
  // Reached only when no table entry matches, so a built-in entry wins over a loaded one of the
  // same name.
  for (std::size_t i = 0; i < loadedNames.size(); ++i)
    if (loadedNames[i] == *name) return TBaselineChoice{*name, nullptr, i};
  return std::nullopt;
}

std::optional<std::string> BaselineUnusable(const TRepeatedEntry& baseline) {
  if (baseline.skipReason) return "declines to run here (" + *baseline.skipReason + ")";
  if (baseline.failure) return "failed (" + *baseline.failure + ")";
  return std::nullopt;
}

}  // namespace quarvel::engine
