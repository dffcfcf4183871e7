// The counted string as every candidate receives it: the address of the first
// character (or null for the empty string), with a 32-bit reference count and
// a 32-bit length in the eight bytes in front of it.
#pragma once

#include <cstdint>
#include <cstring>

namespace quarvel {

using CountedString = const char*;

// The candidate signature. Arguments arrive in rdi, rsi and edx, the result in eax.
using TPosExFunction = int32_t (*)(CountedString SubStr, CountedString S, int32_t Offset);

inline constexpr int32_t CONSTANT_REFCOUNT = -1;
inline constexpr int HEADER_SIZE = 8;
inline constexpr int LENGTH_FIELD_OFFSET = -4;
inline constexpr int REFCOUNT_FIELD_OFFSET = -8;

// Length field of a non-null handle; 0 for null. Read with memcpy so that no
// aliasing rule ties the characters to an int32_t object.
inline int32_t LengthOf(CountedString s) {
  if (s == nullptr) return 0;
  int32_t length;
  std::memcpy(&length, s + LENGTH_FIELD_OFFSET, sizeof length);
  return length;
}

inline int32_t RefCountOf(CountedString s) {
  int32_t count;
  std::memcpy(&count, s + REFCOUNT_FIELD_OFFSET, sizeof count);
  return count;
}

}  // namespace quarvel
