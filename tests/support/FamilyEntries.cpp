/*
 * Filters the shared candidate table by one fact of each row, family or register use, and returns
 * copies in table order; no match gives an empty vector.
 */
#include "support/FamilyEntries.h"

namespace quarvel::testing {

std::vector<TCandidateEntry> FamilyEntries(TCandidateFamily family) {
  std::vector<TCandidateEntry> entries;
  for (const TCandidateEntry& entry : CandidateEntries())
    if (entry.facts.family == family) entries.push_back(entry);
  return entries;
}

std::vector<TCandidateEntry> EntriesUsing(TRegisterUse registers) {
  std::vector<TCandidateEntry> entries;
  for (const TCandidateEntry& entry : CandidateEntries())
    if (entry.facts.registers == registers) entries.push_back(entry);
  return entries;
}

}  // namespace quarvel::testing
