// The random generator of the validation tests: a 32-bit linear congruential
// state (multiplier 134775813, increment 1) that starts at 0 when the program
// starts and is never reseeded, so the draws run on from test to test and
// from candidate to candidate.
#pragma once

#include <cstdint>

namespace quarvel {

class TRandomGenerator {
 public:
  // Advances the state and maps it to 0..range-1 by the high 32 bits of
  // state * range.
  uint32_t Draw(uint32_t range);
  uint32_t State() const { return state_; }

 private:
  uint32_t state_ = 0;
};

// The one generator of the program; tests 13, 14, 17, 18 and 19 draw from it.
extern TRandomGenerator ValidationRandom;

// Every random byte of the tests is a draw in 0..254.
inline constexpr uint32_t RANDOM_BYTE_RANGE = 255;

}  // namespace quarvel
