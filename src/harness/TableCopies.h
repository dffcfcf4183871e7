// The benchmark table as the timed loops read it: every pass reads its
// strings from a copy of its half of the table of its own, and the copies
// go round from pass to pass and run to run. The copies hold the table's
// strings byte for byte (headers, characters, terminators), each string at
// the same place within its 64-byte line as in the table. They lie one
// after another, a few lines apart: as many as fill whole pages are real
// copies, and that block is mapped again and again after itself, so that
// all the copies of both halves take well under a megabyte while each has
// addresses of its own. A candidate that remembers answers by the addresses
// of its arguments (and a few of their bytes) has to remember as many times
// more answers as there are copies, and looks them up from memory farther
// away than the strings: for the second half, whose long texts would pay
// for a look-up, no address comes round in a benchmark (three runs of
// 10000 passes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "candidates/CountedString.h"
#include "platform/RepeatedMapping.h"

namespace quarvel::workloads {

// The first half's strings are short: a look-up costs more than a search.
inline constexpr uint32_t FIRST_HALF_COPIES = 1024;
inline constexpr uint32_t SECOND_HALF_COPIES = 32768;

// The copies of one half of the table.
struct TCopiedHalf {
  std::size_t firstPair = 0, endPair = 0;
  std::size_t copyBytes = 0;  // from one copy to the next
  uint32_t copies = 0;
  platform::TRepeatedMapping mapping;
};

struct TTableCopies {
  // Each pair's pattern and text in the first copy of its half, by table
  // index; 0 for the empty string, which stays the null handle in every copy.
  std::vector<uintptr_t> subStrs, strings;
  TCopiedHalf halves[2];
  // What the table held when the copies were made: each string's handle
  // and the bytes it shows (header, characters, terminator).
  std::vector<CountedString> madeFromHandles;
  std::string madeFromBytes;

  std::size_t HalfOf(std::size_t pair) const { return pair < halves[1].firstPair ? 0 : 1; }
};

// The copies of the benchmark table as it is now (filled when still empty):
// made anew when the table changed since they were last made, or in a child
// forked since (which inherits none), so it is called before a timed run,
// never in one. The one object lives as long as
// the process; throws std::system_error when the copies cannot be mapped.
const TTableCopies& PrepareTableCopies();

// The copy of `half` the next `passes` passes of this thread start from;
// the rotation moves on by as many.
uint32_t TakeCopies(const TTableCopies& copies, std::size_t half, uint32_t passes);

// A string of the first copy in the copy `shift` bytes further on.
[[gnu::always_inline]] inline CountedString InCopy(uintptr_t first, uintptr_t shift) {
  return first == 0 ? nullptr : reinterpret_cast<CountedString>(first + shift);
}

}  // namespace quarvel::workloads
