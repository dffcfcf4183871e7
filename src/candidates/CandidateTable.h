// The candidate table: entry 0 is the reference, then four placement copies
// of every algorithm in the order of CandidateGroups.def. The index is the
// radio-group item index everywhere.
#pragma once

#include <array>
#include <span>
#include <string>

#include "candidates/CountedString.h"

#define QUARVEL_GROUP(name)                                                    \
  extern "C" int32_t name##_a(quarvel::CountedString, quarvel::CountedString, int32_t); \
  extern "C" int32_t name##_b(quarvel::CountedString, quarvel::CountedString, int32_t); \
  extern "C" int32_t name##_c(quarvel::CountedString, quarvel::CountedString, int32_t); \
  extern "C" int32_t name##_d(quarvel::CountedString, quarvel::CountedString, int32_t);
#include "candidates/CandidateGroups.def"
#undef QUARVEL_GROUP

namespace quarvel {

inline constexpr int COPIES_PER_GROUP = 4;
inline constexpr std::array<char, COPIES_PER_GROUP> COPY_SUFFIXES{'a', 'b', 'c', 'd'};

struct TCandidateGroup {
  const char* name;
  std::array<TPosExFunction, COPIES_PER_GROUP> copies;
};

struct TCandidateEntry {
  std::string name;
  TPosExFunction function;
};

// The algorithms, one row per group, in table order (the reference excluded).
std::span<const TCandidateGroup> CandidateGroups();

// All entries: index 0 the reference, then every group's copies _a.._d.
std::span<const TCandidateEntry> CandidateEntries();

// Raises std::out_of_range("Invalid function number") outside 0..count-1.
const TCandidateEntry& CandidateEntry(int index);

}  // namespace quarvel
