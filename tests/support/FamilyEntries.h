// The candidate table entries of one family, so that a family's own edge
// cases run over every algorithm and copy of it.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "candidates/CandidateTable.h"

namespace quarvel {

// GoogleTest prints a parameter that is an entry by its name, not as bytes.
inline void PrintTo(const TCandidateEntry& entry, std::ostream* out) { *out << entry.name; }

}  // namespace quarvel

namespace quarvel::testing {

// Entries whose names start with the prefix (such as "PosEx_Mox_"), in table order.
std::vector<TCandidateEntry> FamilyEntries(std::string_view prefix);

}  // namespace quarvel::testing
