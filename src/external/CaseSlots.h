// How a batch of generated cases lies in memory this process shares with a
// candidate's child: per case a record (the Offset, the placements, the
// lengths) and the case's plain copy (PlainCopy.h), so this process asks
// its reference on the very bytes it wrote, and the child reads each case
// from there instead of generating it again. The child only reads:
// whatever it finds is checked before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "candidates/CountedString.h"
#include "fuzz/CaseArena.h"
#include "fuzz/FuzzCase.h"

namespace quarvel::external {

// Fills a slot of bytes with cases, one after the other.
class TSlotWriter {
 public:
  TSlotWriter(char* slot, std::size_t capacity) : slot_(slot), capacity_(capacity) {}

  // Adds c and returns the handles of its strings as they lie in the slot;
  // false (and nothing added) when it does not fit.
  bool Add(const fuzz::TFuzzCase& c, fuzz::TPlacedCase& placed);
  std::size_t Bytes() const { return used_; }

 private:
  char* slot_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

// Reads the cases of a slot back, as views into it. Throws
// std::runtime_error for a record that is not one TSlotWriter writes.
class TSlotReader {
 public:
  TSlotReader(const char* slot, std::size_t bytes) : slot_(slot), bytes_(bytes) {}
  fuzz::TCaseView Next();

 private:
  const char* slot_;
  std::size_t bytes_;
  std::size_t at_ = 0;
};

// The most bytes one case can take in a slot.
std::size_t LargestCaseBytes();

}  // namespace quarvel::external
