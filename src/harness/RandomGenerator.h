// The random generator of the validation tests: a 32-bit linear congruential
// state (multiplier 134775813, increment 1) that starts at 0 when the program
// starts and is never reseeded, so the draws run on from test to test and
// from candidate to candidate.
#pragma once

#include <cstdint>

#include "harness/ProgramTls.h"

namespace quarvel {

class TRandomGenerator {
 public:
  // Advances the state and maps it to 0..range-1 by the high 32 bits of
  // state * range.
  uint32_t Draw(uint32_t range);
  uint32_t State() const { return state_; }
  // Puts the generator where a run of the program would have brought it;
  // the validation engine starts each worker's generator this way.
  void Restore(uint32_t state) { state_ = state; }

 private:
  uint32_t state_ = 0;
};

// The generator tests 13, 14, 17, 18 and 19 draw from: one per thread, so a
// validation worker draws the sequence of its own candidate only. On the
// window's thread it is the program's one generator, never reseeded.
extern constinit thread_local TRandomGenerator ValidationRandom QUARVEL_PROGRAM_TLS;

// Every random byte of the tests is a draw in 0..254.
inline constexpr uint32_t RANDOM_BYTE_RANGE = 255;

}  // namespace quarvel
