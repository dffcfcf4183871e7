/*
 * Lists the candidate table as name and function pairs, with lastAnswer left null, and derives the
 * alignment digit from an entry address.
 */
#include "harness/CandidateUnderTest.h"

#include <cstdint>

#include "candidates/CandidateTable.h"

namespace quarvel {

char AlignmentDigit(TPosExFunction function) {
  constexpr char DIGITS[] = "0123456789ABCDEF";
  // An address ending in hexadecimal 4C leaves remainder 12 and gives 'C'.
  return DIGITS[reinterpret_cast<std::uintptr_t>(function) % 16];
}

std::vector<TCandidateUnderTest> BuiltInCandidates() {
  std::vector<TCandidateUnderTest> candidates;
  for (const TCandidateEntry& entry : CandidateEntries()) candidates.push_back({entry.name, entry.function});
  return candidates;
}

}  // namespace quarvel
