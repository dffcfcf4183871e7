// PosEx_Nolt_Pas_5: first-character scan over positions Offset..N with a
// forward byte-by-byte verification; a hit beyond the last start position
// ends the search with 0.
#include "candidates/Placement.h"

namespace {

[[gnu::always_inline]] inline int32_t NoltPas5(quarvel::CountedString SubStr,
                                               quarvel::CountedString S, int32_t Offset) {
  if (Offset < 1) return 0;
  if (S == nullptr && SubStr == nullptr && Offset == 1) return 0;
  if (S == nullptr) return 0;
  const int32_t StrLength = quarvel::LengthOf(S);
  if (SubStr == nullptr) return 0;
  const int32_t SubStrLength = quarvel::LengthOf(SubStr);
  if (SubStrLength <= 0 || StrLength <= 0 || StrLength < Offset) return 0;

  // Both scans stop at StrLength rather than step past it: ++I1 would
  // overflow when StrLength is the largest 32-bit value.
  if (SubStrLength == 1) {
    for (int32_t I1 = Offset; I1 <= StrLength; ++I1) {
      if (S[I1 - 1] == SubStr[0]) return I1;
      if (I1 == StrLength) break;
    }
    return 0;
  }

  if (StrLength - Offset + 1 < SubStrLength) return 0;
  for (int32_t I1 = Offset; I1 <= StrLength; ++I1) {
    if (S[I1 - 1] == SubStr[0]) {
      // The hit lies beyond the last start position: no later candidate fits.
      if (I1 > StrLength - SubStrLength + 1) return 0;
      int32_t I2 = 1;
      while (I2 <= SubStrLength - 1 && S[I1 + I2 - 1] == SubStr[I2]) ++I2;
      if (I2 > SubStrLength - 1) return I1;
    }
    if (I1 == StrLength) break;
  }
  return 0;
}

}  // namespace

QUARVEL_PLACED_COPIES(PosEx_Nolt_Pas_5, NoltPas5)
