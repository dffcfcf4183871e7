#include "candidates/PosExRTLUnit.h"

#include <cstring>

namespace quarvel {
namespace {

// First-character hunt with memchr, verification with memcmp; the shared
// work of Pos and RtlPosEx once the arguments are known to be sound.
int32_t SearchFrom(CountedString SubStr, int32_t subLength, CountedString S, int32_t length,
                   int32_t Offset) {
  const char* cursor = S + (Offset - 1);
  const char* lastStart = S + (length - subLength);
  const char first = SubStr[0];
  while (cursor <= lastStart) {
    const void* hit = std::memchr(cursor, first, static_cast<std::size_t>(lastStart - cursor) + 1);
    if (hit == nullptr) return 0;
    cursor = static_cast<const char*>(hit);
    if (std::memcmp(cursor + 1, SubStr + 1, static_cast<std::size_t>(subLength) - 1) == 0)
      return static_cast<int32_t>(cursor - S) + 1;
    ++cursor;
  }
  return 0;
}

}  // namespace

int32_t Pos(CountedString SubStr, CountedString S) { return RtlPosEx(SubStr, S, 1); }

int32_t RtlPosEx(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t subLength = LengthOf(SubStr);
  const int32_t length = LengthOf(S);
  if (subLength <= 0 || length <= 0 || Offset < 1) return 0;
  // 64-bit arithmetic: Offset + subLength may exceed the 32-bit range.
  if (static_cast<int64_t>(Offset) - 1 + subLength > length) return 0;
  return SearchFrom(SubStr, subLength, S, length, Offset);
}

}  // namespace quarvel

// The reference: a first-character scan with a forward byte-by-byte check,
// handing Offset 1 to Pos.
extern "C" int32_t PosEx_RTLFixed(quarvel::CountedString SubStr, quarvel::CountedString S,
                                  int32_t Offset) {
  const int32_t LenSubStr = quarvel::LengthOf(SubStr);
  if (LenSubStr == 0) return 0;
  if (Offset < 1) return 0;
  if (Offset == 1) return quarvel::Pos(SubStr, S);
  const int32_t Len = quarvel::LengthOf(S) - LenSubStr + 1;
  for (int32_t I = Offset; I <= Len; ++I) {
    if (S[I - 1] == SubStr[0]) {
      int32_t X = 1;
      while (X < LenSubStr && S[I + X - 1] == SubStr[X]) ++X;
      if (X == LenSubStr) return I;
    }
    if (I == Len) break;  // ++I would overflow when Len is the largest 32-bit value
  }
  return 0;
}
