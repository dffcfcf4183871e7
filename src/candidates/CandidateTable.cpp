/*
 * Expands the rows of CandidateGroups.def into a constant group array, then flattens it into a
 * list of named functions reached by index. The list is built on the first request and shared by
 * later lookups.
 */
#include "candidates/CandidateTable.h"

#include <stdexcept>
#include <vector>

#include "candidates/PosExRTLUnit.h"

namespace quarvel {
namespace {

constexpr TCandidateGroup GROUPS[] = {
#define QUARVEL_GROUP(name, family, reads, fit, copyBytes, registers)                             \
  {#name,                                                                                         \
   {name##_a, name##_b, name##_c, name##_d},                                                      \
   {TCandidateFamily::family, TReadReach::reads, TFitTest::fit, copyBytes, TRegisterUse::registers}},
#include "candidates/CandidateGroups.def"
#undef QUARVEL_GROUP
};

std::vector<TCandidateEntry> BuildEntries() {
  std::vector<TCandidateEntry> entries;
  // Goes in first to hold index 0; with no facts given, it takes REFERENCE_FACTS from the member's
  // default.
  entries.push_back({"PosEx_RTLFixed", PosEx_RTLFixed});
  // Copy c of group g lands at 1 + 4 * g + c, so index 6 is copy _b of the second group.
  for (const TCandidateGroup& group : GROUPS)
    for (int copy = 0; copy < COPIES_PER_GROUP; ++copy)
      entries.push_back({std::string(group.name) + "_" + COPY_SUFFIXES[copy], group.copies[copy], group.facts});
  return entries;
}

}  // namespace

std::span<const TCandidateGroup> CandidateGroups() { return GROUPS; }

std::span<const TCandidateEntry> CandidateEntries() {
  // Not modified once built, so the spans and references handed out stay valid between calls.
  static const std::vector<TCandidateEntry> entries = BuildEntries();
  return entries;
}

const TCandidateEntry& CandidateEntry(int index) {
  std::span<const TCandidateEntry> entries = CandidateEntries();
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
    throw std::out_of_range("Invalid function number");
  return entries[static_cast<std::size_t>(index)];
}

}  // namespace quarvel
