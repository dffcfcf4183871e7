#include "support/FamilyEntries.h"

namespace quarvel::testing {

std::vector<TCandidateEntry> FamilyEntries(std::string_view prefix) {
  std::vector<TCandidateEntry> family;
  for (const TCandidateEntry& entry : CandidateEntries())
    if (entry.name.starts_with(prefix)) family.push_back(entry);
  return family;
}

}  // namespace quarvel::testing
