// The candidate table: entry 0 is the reference, then four placement copies
// of every algorithm in the order of CandidateGroups.def. The index is the
// radio-group item index everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "candidates/CountedString.h"

#define QUARVEL_GROUP(name, ...)                                               \
  extern "C" int32_t name##_a(quarvel::CountedString, quarvel::CountedString, int32_t); \
  extern "C" int32_t name##_b(quarvel::CountedString, quarvel::CountedString, int32_t); \
  extern "C" int32_t name##_c(quarvel::CountedString, quarvel::CountedString, int32_t); \
  extern "C" int32_t name##_d(quarvel::CountedString, quarvel::CountedString, int32_t);
#include "candidates/CandidateGroups.def"
#undef QUARVEL_GROUP

namespace quarvel {

inline constexpr int COPIES_PER_GROUP = 4;
inline constexpr std::array<char, COPIES_PER_GROUP> COPY_SUFFIXES{'a', 'b', 'c', 'd'};

// The unit an algorithm is written in; the reference stands alone.
enum class TCandidateFamily { Reference, Vell, Tarq, Mox, PirlScalar, PirlVector, Nolt };

// How far past the last character of S a candidate may read.
enum class TReadReach {
  Characters,     // no further: not even the terminator
  Terminator,     // the terminator, nothing beyond it
  AlignedBlocks,  // within naturally aligned blocks that begin at a character
};

// Whether an Offset that leaves too few characters for SubStr is refused
// before any character of S is read, or only once the first block is loaded.
enum class TFitTest { BeforeReading, AfterLoading };

enum class TRegisterUse {
  General,
  Multimedia,  // the MMX registers, which share their state with the x87 unit
};

// What a group's row says about its code (see CandidateGroups.def).
struct TCandidateFacts {
  TCandidateFamily family;
  TReadReach reads;
  TFitTest fitTest;
  std::size_t copyBytesMayDiffer;
  TRegisterUse registers;
};

inline constexpr TCandidateFacts REFERENCE_FACTS{TCandidateFamily::Reference, TReadReach::Characters,
                                                 TFitTest::BeforeReading, 0, TRegisterUse::General};

struct TCandidateGroup {
  const char* name;
  std::array<TPosExFunction, COPIES_PER_GROUP> copies;
  TCandidateFacts facts;
};

struct TCandidateEntry {
  std::string name;
  TPosExFunction function;
  TCandidateFacts facts = REFERENCE_FACTS;
};

// The algorithms, one row per group, in table order (the reference excluded).
std::span<const TCandidateGroup> CandidateGroups();

// All entries: index 0 the reference, then every group's copies _a.._d.
std::span<const TCandidateEntry> CandidateEntries();

// Raises std::out_of_range("Invalid function number") outside 0..count-1.
const TCandidateEntry& CandidateEntry(int index);

}  // namespace quarvel
