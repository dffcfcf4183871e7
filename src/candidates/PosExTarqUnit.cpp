// PosEx_Tarq_Pas_2: hunts for the last character of SubStr, scanning S in
// byte pairs, three pairs per bound test; a hit is confirmed by comparing
// SubStr from its first character forwards, two single bytes per step.
//
// The scan reads at most the terminator of S (the second byte of a pair may
// be byte N + 1); a match found on the terminator reaches past the end of S
// and gives 0. The scan address runs four bytes ahead of the pair it
// examines, so near the end it points a few bytes past the terminator; there
// it is only compared with pStop (an unsigned address compare), never read.
#include <cstdint>

#include "candidates/Placement.h"

namespace {

using Address = const unsigned char*;

constexpr int PAIR_BYTES = 2;
constexpr int GROUP_BYTES = 6;  // three pairs per bound test
constexpr int SCAN_LEAD = 4;    // the scan address lies this far past a group's first byte

// A byte of S equal to the last character of SubStr, and its place in its pair.
struct TarqHit {
  bool found;
  Address address;
  bool firstOfPair;
};

// Examines pairs from the one whose first byte lies at p - 4: groups of three
// pairs while the third pair (first byte at p) begins before pStop, then
// single pairs while their first byte lies before pStop.
[[gnu::always_inline]] inline TarqHit NextHit(Address p, Address pStop, unsigned char ch) {
  for (; p < pStop; p += GROUP_BYTES) {
    if (p[-4] == ch) return {true, p - 4, true};
    if (p[-3] == ch) return {true, p - 3, false};
    if (p[-2] == ch) return {true, p - 2, true};
    if (p[-1] == ch) return {true, p - 1, false};
    if (p[0] == ch) return {true, p, true};
    if (p[1] == ch) return {true, p + 1, false};
  }
  for (; p - SCAN_LEAD < pStop; p += PAIR_BYTES) {
    if (p[-4] == ch) return {true, p - 4, true};
    if (p[-3] == ch) return {true, p - 3, false};
  }
  return {false, nullptr, false};
}

// Compares SubStr's first lenSub characters with the candidate that ends at
// the hit, two bytes per step with the index counting up from -lenSub to 0.
// An odd lenSub compares the last character (the hit itself) a second time.
[[gnu::always_inline]] inline bool CandidateMatches(Address pSub, Address hit, int32_t lenSub) {
  for (int32_t index = -lenSub; index < 0; index += 2) {
    if (pSub[index] != hit[index]) return false;
    if (pSub[index + 1] != hit[index + 1]) return false;
  }
  return true;
}

[[gnu::always_inline]] inline int32_t TarqPas2(quarvel::CountedString SubStr, quarvel::CountedString S,
                                               int32_t Offset) {
  if (S == nullptr || SubStr == nullptr || Offset < 1) return 0;
  const int32_t lenSub = quarvel::LengthOf(SubStr) - 1;
  const int32_t len = quarvel::LengthOf(S);
  // The first candidate would end beyond byte N; summed in 64 bits so that a
  // huge Offset cannot wrap around.
  if (static_cast<int64_t>(len) < static_cast<int64_t>(Offset) + lenSub) return 0;
  if (lenSub < 0) return 0;

  const Address pStop = reinterpret_cast<Address>(S) + static_cast<uint32_t>(len);
  const Address pStart = reinterpret_cast<Address>(S) + static_cast<uint32_t>(lenSub);
  const Address pSub = reinterpret_cast<Address>(SubStr) + static_cast<uint32_t>(lenSub);
  const unsigned char ch = *pSub;
  // The first probe is the last byte of the first candidate.
  Address p = pStart + static_cast<uint32_t>(Offset - 1) + SCAN_LEAD;

  for (;;) {
    const TarqHit hit = NextHit(p, pStop, ch);
    if (!hit.found) return 0;
    Address h = hit.address;
    if (hit.firstOfPair) {
      // A first byte of a pair always lies within S.
      if (CandidateMatches(pSub, h, lenSub)) return static_cast<int32_t>(h - pStart + 1);
      ++h;  // the second byte of the same pair is examined next
      if (*h != ch) {
        p = h + 1 + SCAN_LEAD;
        continue;
      }
    }
    // A second byte may be the terminator: it passes only for a SubStr that
    // ends in a zero byte, and that match would reach past the end of S.
    if (CandidateMatches(pSub, h, lenSub)) return h == pStop ? 0 : static_cast<int32_t>(h - pStart + 1);
    p = h + 1 + SCAN_LEAD;  // grouping resumes with the following pair
  }
}

}  // namespace

QUARVEL_PLACED_COPIES(PosEx_Tarq_Pas_2, TarqPas2)
