// One cell of a size sweep: a text size, a pattern kind and a state, as the
// list of calls a contestant makes again and again, with the texts they
// search. Every contestant of a cell makes the same calls, from one cursor
// that runs on from one contestant to the next, so that in the cold state
// none of them finds a text another one has just brought into the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sweep/SweepPlan.h"
#include "sweep/SweepTexts.h"
#include "sweep/TextCopies.h"

namespace quarvel::sweep {

// How many texts the untrained state cycles through, and on how many bytes
// at most: few enough to stay in the caches, so that only the branch
// history is taken away.
inline constexpr std::size_t UNTRAINED_TEXTS = 16;
inline constexpr std::size_t UNTRAINED_BYTES = std::size_t{256} << 10;
// The random order of the untrained state: longer than any branch history.
inline constexpr std::size_t UNTRAINED_CALLS = 4096;
// The cold state never spreads its copies over more memory than this.
inline constexpr std::size_t COLD_MEMORY_LIMIT = std::size_t{1} << 30;

struct TSweepCall {
  CountedString SubStr;
  CountedString S;
};

// A call whose result is checked before anything is timed.
struct TCheckedCall {
  TSweepCall call;
  int32_t expected;
  std::size_t patternLength;
};

struct TSweepCell {
  std::size_t size = 0;
  TPatternKind kind = TPatternKind::FirstAbsent;
  TTextState state = TTextState::Warm;
  std::vector<TSweepCall> calls;   // one cycle, made from offset 1
  std::vector<TCheckedCall> checks;
  double bytesPerCall = 0;         // the bytes a search must look at, averaged over the cycle
  std::size_t footprintBytes = 0;  // the memory the cycle's texts take
  std::size_t cursor = 0;          // the next call of the cycle

  std::vector<TSweepText> texts;
  std::unique_ptr<TTextCopies> copies;  // the cold state's
};

// coldBytes: how much memory the cold state's searches must touch in one
// cycle before a text comes round again (twice the last-level cache).
TSweepCell BuildCell(std::size_t size, TPatternKind kind, TTextState state, uint64_t seed, std::size_t coldBytes);

}  // namespace quarvel::sweep
