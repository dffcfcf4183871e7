// The cases of a fuzz run. Case number i of a seed is the same whatever was
// generated before it, so workers share out the numbers freely and a case is
// found again from its seed and number. Lengths follow the schedule
// (CaseSchedule.h); the kinds of input are weighted so that each comes up
// often: patterns longer than the text, alphabets of one to four letters and of every byte, planted matches
// at the first, the last and any start, near-misses, repeated prefixes,
// Offsets below 1, at every position, past the end and next to the largest
// 32-bit value, terminators that are not zero, one pointer for both
// strings, and strings against inaccessible pages at every residue.
#pragma once

#include <cstdint>

#include "fuzz/CaseSchedule.h"
#include "fuzz/FuzzCase.h"

namespace quarvel::fuzz {

// A small, fast generator (64-bit state, multiply and fold).
class TFuzzRandom {
 public:
  explicit TFuzzRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 .. range-1 (range > 0).
  uint32_t Below(uint32_t range) { return static_cast<uint32_t>((Next() >> 32) * range >> 32); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }

 private:
  uint64_t state_;
};

class TCaseGenerator {
 public:
  explicit TCaseGenerator(uint64_t seed) : seed_(seed) {}
  // Fills fuzzCase with case number index, reusing its strings' storage;
  // returns what kind of case it is.
  TCaseLabel Generate(uint64_t index, TFuzzCase& fuzzCase) const;

 private:
  uint64_t seed_;
};

}  // namespace quarvel::fuzz
