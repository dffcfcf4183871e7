// The order in which a repeated run visits its entries: a fresh random
// permutation per repetition, so that a slow phase of the machine falls on
// all entries alike instead of on the ones that happen to come last. The
// orders follow from one seed alone, the same on every machine and standard
// library (the shuffle and the bounded draws are written out here; only the
// 64-bit Mersenne Twister, whose output the language fixes, comes from the
// library).
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace quarvel::stats {

class TShuffledOrder {
 public:
  explicit TShuffledOrder(uint64_t seed) : generator_(seed) {}

  // The next repetition's order of the indices 0 .. count-1.
  std::vector<std::size_t> Next(std::size_t count);

 private:
  // Uniform in 0 .. bound-1 without the bias of a plain modulo.
  uint64_t Below(uint64_t bound);

  std::mt19937_64 generator_;
};

// A seed from the system's entropy source, for a run that names none.
uint64_t FreshSeed();

}  // namespace quarvel::stats
