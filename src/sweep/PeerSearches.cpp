/*
 * Runs four searches behind one argument check, so that they differ in the search alone. Each
 * wrapper calls Prepare, returns 0 if it refuses, searches the range it filled in and converts the
 * hit to a position in S. The range goes by lengths, so a NUL byte inside a string does not end
 * it.
 */
#include "sweep/PeerSearches.h"

#include <string.h>

#include <algorithm>
#include <functional>
#include <string_view>

namespace quarvel::peers {
namespace {

// The contract's checks; true when a search is needed. `first` is the
// address of S[Offset], `end` one past S's last character.
struct SearchRange {
  const char* pattern;
  std::size_t patternLength;
  const char* first;
  const char* end;
};

// Fills in the range only when it returns true; the callers' ranges are uninitialised until then
// and must not be read after a refusal.
[[gnu::always_inline]] inline bool Prepare(CountedString SubStr, CountedString S, int32_t Offset,
                                           SearchRange& range) {
  const int32_t n = LengthOf(SubStr);
  const int32_t m = LengthOf(S);
  if (Offset < 1 || n <= 0 || m <= 0) return false;
  // Widened to 64 bits, as a large Offset plus the length could overflow 32. With 5 characters in
  // S and 2 in SubStr, Offset 4 passes (3 + 2 = 5) and 5 does not.
  if (static_cast<int64_t>(Offset) - 1 + n > m) return false;
  range = {SubStr, static_cast<std::size_t>(n), S + (Offset - 1), S + m};
  return true;
}

// Counts from the start of S, not from the searched range, so Offset is already included.
int32_t PositionOf(const char* found, CountedString S) { return static_cast<int32_t>(found - S) + 1; }

}  // namespace

int32_t PeerMemmem(CountedString SubStr, CountedString S, int32_t Offset) {
  SearchRange r;
  if (!Prepare(SubStr, S, Offset, r)) return 0;
  const void* found = memmem(r.first, static_cast<std::size_t>(r.end - r.first), r.pattern, r.patternLength);
  return found ? PositionOf(static_cast<const char*>(found), S) : 0;
}

int32_t PeerStringViewFind(CountedString SubStr, CountedString S, int32_t Offset) {
  SearchRange r;
  if (!Prepare(SubStr, S, Offset, r)) return 0;
  const std::string_view text(r.first, static_cast<std::size_t>(r.end - r.first));
  const std::size_t found = text.find(std::string_view(r.pattern, r.patternLength));
  return found == std::string_view::npos ? 0 : PositionOf(r.first + found, S);
}

int32_t PeerBoyerMooreHorspool(CountedString SubStr, CountedString S, int32_t Offset) {
  SearchRange r;
  if (!Prepare(SubStr, S, Offset, r)) return 0;
  // The searcher builds its skip table anew on each call, so that work is part of the cost of
  // every search.
  const std::boyer_moore_horspool_searcher searcher(r.pattern, r.pattern + r.patternLength);
  const char* found = std::search(r.first, r.end, searcher);
  // The end can only mean a miss, because Prepare lets no empty pattern through.
  return found == r.end ? 0 : PositionOf(found, S);
}

int32_t PeerNaiveLoop(CountedString SubStr, CountedString S, int32_t Offset) {
  SearchRange r;
  if (!Prepare(SubStr, S, Offset, r)) return 0;
  // Not before r.first, since Prepare made sure that the pattern fits; this bound also keeps
  // start[k] inside S.
  const char* lastStart = r.end - r.patternLength;
  for (const char* start = r.first; start <= lastStart; ++start) {
    std::size_t k = 0;
    while (k < r.patternLength && start[k] == r.pattern[k]) ++k;
    if (k == r.patternLength) return PositionOf(start, S);
  }
  return 0;
}

int32_t EmptyCandidate(CountedString, CountedString, int32_t) { return 0; }

}  // namespace quarvel::peers
