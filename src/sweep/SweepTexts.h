// The texts and patterns of a size sweep. A text is random lower-case
// letters 'a' to 'y'; 'z' is kept out of it, so that it can start a pattern
// that is surely absent or end a text with a byte found nowhere before.
// Every pattern of one text shares that text, so a warm search finds one
// buffer of the size in the cache, nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "candidates/SharedString.h"
#include "sweep/SweepPlan.h"

namespace quarvel::sweep {

inline constexpr char RESERVED_BYTE = 'z';

struct TSweepPattern {
  SharedString pattern;
  int32_t expected = 0;       // the 1-based position PosEx must return from offset 1; 0: none
  int64_t bytesExamined = 0;  // the bytes a search has to look at: up to the match's end, else all
};

struct TSweepText {
  SharedString text;
  std::vector<TSweepPattern> patterns;  // one per length of PATTERN_LENGTHS up to the size
};

// A text of `size` bytes with its patterns of the kind; seed picks the
// letters and, for FromText, the places the patterns are copied from.
TSweepText MakeSweepText(std::size_t size, TPatternKind kind, uint64_t seed);

}  // namespace quarvel::sweep
