// The baseline a repeated run times every entry next to: an entry of the
// table (by default the reference, entry 0) or a loaded candidate.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/PairedRounds.h"
#include "harness/CandidateUnderTest.h"

namespace quarvel::engine {

struct TBaselineChoice {
  std::string name;
  const TCandidateUnderTest* builtIn = nullptr;
  std::optional<std::size_t> candidate;  // its place among the loaded candidates
};

// The baseline named (by default the table's first entry), looked up in
// the table and then among the loaded candidates' names; empty when nothing
// has that name. Raises TEngineError for an empty table.
std::optional<TBaselineChoice> ChooseBaseline(const std::vector<TCandidateUnderTest>& table,
                                              const std::vector<std::string>& loadedNames,
                                              const std::optional<std::string>& name);

// Why a loaded baseline, prepared as an entry, cannot be timed against
// ("declines to run here (...)", "failed (...)"); empty when it can.
std::optional<std::string> BaselineUnusable(const TRepeatedEntry& baseline);

}  // namespace quarvel::engine
