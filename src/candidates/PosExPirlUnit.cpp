// The Pirl family's portable members. Both hunt for the first character of
// SubStr from byte Offset onwards and confirm a hit by comparing SubStr
// backwards, from its last character down to its second.
//
// PosEx_Pirl_Pas_1 hunts one byte per step over a counted number of start
// positions and reads nothing of S but bytes Offset..N.
//
// PosEx_Pirl_Pas_2 hunts in aligned 32-bit words, choosing its first read by
// the address modulo 4 (a word that begins one byte early, a 16-bit unit or a
// single byte), so every load is aligned to its own size. Its loads may reach
// a few bytes past the last start position but never leave the aligned word
// of a character, so never enter another page.
#include <cstdint>
#include <cstring>

#include "candidates/Placement.h"

namespace {

using quarvel::CountedString;

// PosEx_Pirl_Pas_1: byte hunt over the N - L - Offset + 2 start positions.
[[gnu::always_inline]] inline int32_t PirlPas1(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t L = quarvel::LengthOf(SubStr);
  if (L == 0) return 0;
  if (Offset <= 0) return 0;

  // 64-bit arithmetic: an Offset near the largest 32-bit value with a long
  // SubStr would wrap the 32-bit count to a positive number.
  const int64_t Count = int64_t{quarvel::LengthOf(S)} - L - Offset + 2;
  if (Count <= 0) return 0;
  const int32_t SearchCharCount = static_cast<int32_t>(Count);

  const char FirstChar = SubStr[0];
  const char* StringPChar = S + (Offset - 1);
  for (int32_t I = 0; I < SearchCharCount; ++I, ++StringPChar) {
    if (*StringPChar != FirstChar) continue;
    int32_t J = L;
    while (J >= 2 && SubStr[J - 1] == StringPChar[J - 1]) --J;
    if (J < 2) return static_cast<int32_t>(StringPChar - S) + 1;
  }
  return 0;
}

// PosEx_Pirl_Pas_2 works on addresses as unsigned numbers.
constexpr uint32_t ONES = 0x01010101;  // times a byte: the byte in all four lanes
constexpr uint32_t BYTE0_MASK = 0x000000FF;
constexpr uint32_t BYTE1_MASK = 0x0000FF00;
constexpr uint32_t BYTE2_MASK = 0x00FF0000;
constexpr uint32_t BYTE3_MASK = 0xFF000000;
constexpr uintptr_t WORD_SIZE = 4;

[[gnu::always_inline]] inline const char* AsPointer(uintptr_t address) {
  return reinterpret_cast<const char*>(address);
}

// The aligned word or 16-bit unit at an aligned address, in memory order
// (byte 0 in the low bits).
[[gnu::always_inline]] inline uint32_t DWordAt(uintptr_t address) {
  uint32_t word;
  std::memcpy(&word, AsPointer(address), sizeof word);
  return word;
}

[[gnu::always_inline]] inline uint16_t WordAt(uintptr_t address) {
  uint16_t word;
  std::memcpy(&word, AsPointer(address), sizeof word);
  return word;
}

// A hit past the current position counts only before PntEnd; every later
// one would lie beyond the last start position too, so a miss is final.
[[gnu::always_inline]] inline uintptr_t Admit(uintptr_t Hit, uintptr_t PntEnd) {
  return Hit < PntEnd ? Hit : 0;
}

// The address of the first byte equal to the first character at or after
// PntCurr (which lies below PntEnd) and below PntEnd, or 0. The first read
// is chosen by PntCurr modulo 4 and brings PntCurr to a multiple of 4; the
// hunt then goes on in aligned words.
[[gnu::always_inline]] inline uintptr_t HuntFirstChar(uintptr_t PntCurr, uintptr_t PntEnd, uint32_t FirstChar) {
  const uintptr_t Misalignment = PntCurr % WORD_SIZE;
  if (Misalignment == 1) {
    // The aligned word begins one byte before PntCurr; its bytes 1 to 3 count.
    const uint32_t DWordCurr = DWordAt(PntCurr - 1) ^ FirstChar;
    if ((DWordCurr & BYTE1_MASK) == 0) return PntCurr;
    if ((DWordCurr & BYTE2_MASK) == 0) return Admit(PntCurr + 1, PntEnd);
    if ((DWordCurr & BYTE3_MASK) == 0) return Admit(PntCurr + 2, PntEnd);
    PntCurr += 3;
  } else if (Misalignment == 2) {
    const uint16_t WordCurr = WordAt(PntCurr) ^ static_cast<uint16_t>(FirstChar);
    if ((WordCurr & BYTE0_MASK) == 0) return PntCurr;
    if ((WordCurr & BYTE1_MASK) == 0) return Admit(PntCurr + 1, PntEnd);
    PntCurr += 2;
  } else if (Misalignment == 3) {
    if (static_cast<uint8_t>(*AsPointer(PntCurr)) == static_cast<uint8_t>(FirstChar)) return PntCurr;
    PntCurr += 1;
  }
  while (PntCurr < PntEnd) {
    const uint32_t DWordCurr = DWordAt(PntCurr) ^ FirstChar;
    if ((DWordCurr & BYTE0_MASK) == 0) return PntCurr;
    if ((DWordCurr & BYTE1_MASK) == 0) return Admit(PntCurr + 1, PntEnd);
    if ((DWordCurr & BYTE2_MASK) == 0) return Admit(PntCurr + 2, PntEnd);
    if ((DWordCurr & BYTE3_MASK) == 0) return Admit(PntCurr + 3, PntEnd);
    PntCurr += WORD_SIZE;
  }
  return 0;
}

// PosEx_Pirl_Pas_2: word hunt between the addresses PntCurr and PntEnd.
[[gnu::always_inline]] inline int32_t PirlPas2(CountedString SubStr, CountedString S, int32_t Offset) {
  if (SubStr == nullptr || S == nullptr || Offset <= 0) return 0;
  const uintptr_t Base = reinterpret_cast<uintptr_t>(S);
  uintptr_t PntCurr = Base + static_cast<uint32_t>(Offset - 1);
  const uint32_t LenS = static_cast<uint32_t>(quarvel::LengthOf(S));
  if (LenS == 0) return 0;
  const uint32_t LenSubStr = static_cast<uint32_t>(quarvel::LengthOf(SubStr));
  if (LenSubStr == 0) return 0;

  // PntEnd <= PntCurr, compared as distances from byte 1 in 64 bits, so a
  // SubStr longer than S cannot wrap PntEnd around below address 0.
  const int64_t EndDistance = int64_t{LenS} - LenSubStr + 1;
  if (EndDistance <= int64_t{Offset} - 1) return 0;
  const uintptr_t PntEnd = Base + static_cast<uintptr_t>(EndDistance);

  const uint32_t FirstChar = static_cast<uint8_t>(SubStr[0]) * ONES;
  for (;;) {
    PntCurr = HuntFirstChar(PntCurr, PntEnd, FirstChar);
    if (PntCurr == 0) return 0;
    uint32_t I = LenSubStr - 1;
    while (I != 0 && SubStr[I] == AsPointer(PntCurr)[I]) --I;
    if (I == 0) return static_cast<int32_t>(PntCurr - Base) + 1;
    ++PntCurr;
    if (PntCurr >= PntEnd) return 0;
  }
}

}  // namespace

QUARVEL_PLACED_COPIES(PosEx_Pirl_Pas_1, PirlPas1)
QUARVEL_PLACED_COPIES(PosEx_Pirl_Pas_2, PirlPas2)
