// Constant counted strings: static, reference count -1, header on a 16-byte
// boundary, in read-only memory. The storage is padded to a multiple of 16
// bytes so that every aligned block a candidate may read lies inside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "candidates/CountedString.h"

namespace quarvel {

constexpr std::size_t ConstantCharsCapacity(std::size_t length) {
  return (HEADER_SIZE + length + 1 + 15) / 16 * 16 - HEADER_SIZE;
}

template <std::size_t Length>
struct alignas(16) ConstantStringStorage {
  int32_t refCount;
  int32_t length;
  char chars[ConstantCharsCapacity(Length)];

  CountedString Handle() const { return chars; }
};

// Builds the storage from a literal; embedded zero bytes are characters
// ("\0\0\1\b" is a string of four characters), the literal's own terminator
// becomes the string's terminator.
template <std::size_t N>
consteval ConstantStringStorage<N - 1> MakeConstantString(const char (&text)[N]) {
  ConstantStringStorage<N - 1> storage{CONSTANT_REFCOUNT, static_cast<int32_t>(N - 1), {}};
  for (std::size_t i = 0; i < N; ++i) storage.chars[i] = text[i];
  return storage;
}

}  // namespace quarvel
