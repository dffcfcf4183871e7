/*
 * Advances a per-thread generator and scales each new state to the asked range.
 */
#include "harness/RandomGenerator.h"

namespace quarvel {

constinit thread_local TRandomGenerator ValidationRandom;

uint32_t TRandomGenerator::Draw(uint32_t range) {
  state_ = state_ * 134775813u + 1u;  // modulo 2^32 by unsigned wrap-around
  // From state 0, range 255 draws 0, then 8.
  return static_cast<uint32_t>((static_cast<uint64_t>(state_) * range) >> 32);
}

}  // namespace quarvel
