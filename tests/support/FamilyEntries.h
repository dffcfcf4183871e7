// The candidate table entries of one family, as the groups' rows name it, so
// that a family's own edge cases run over every algorithm and copy of it.
#pragma once

#include <ostream>
#include <vector>

#include "candidates/CandidateTable.h"

namespace quarvel {

// GoogleTest prints a parameter that is an entry by its name, not as bytes.
inline void PrintTo(const TCandidateEntry& entry, std::ostream* out) { *out << entry.name; }

}  // namespace quarvel

namespace quarvel::testing {

// The family's entries in table order.
std::vector<TCandidateEntry> FamilyEntries(TCandidateFamily family);

// The entries whose rows say they use these registers, in table order.
std::vector<TCandidateEntry> EntriesUsing(TRegisterUse registers);

}  // namespace quarvel::testing
