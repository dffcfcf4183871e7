// Copies of one text, laid out one after another in a block of their own
// as constant counted strings (reference count -1), each on a 64-byte line
// and padded so that every naturally aligned 16-byte block a candidate may
// read stays inside the block. Searching them in turn over more memory than
// the caches hold makes each search start from memory.
#pragma once

#include <cstddef>
#include <memory>

#include "candidates/CountedString.h"
#include "candidates/SharedString.h"

namespace quarvel::sweep {

class TTextCopies {
 public:
  TTextCopies(const SharedString& text, std::size_t count);

  std::size_t Count() const { return count_; }
  // The bytes between one copy and the next.
  std::size_t Stride() const { return stride_; }
  CountedString Copy(std::size_t index) const;

 private:
  struct TFree {
    void operator()(char* block) const;
  };
  std::size_t count_;
  std::size_t stride_;
  std::unique_ptr<char, TFree> block_;
};

// The bytes between copies of a text of `length` characters.
std::size_t CopyStride(std::size_t length);

// The size of the largest cache the system reports (the last level), from
// /sys; fallback when none can be read.
std::size_t LastLevelCacheBytes(std::size_t fallback = std::size_t{64} << 20);

}  // namespace quarvel::sweep
