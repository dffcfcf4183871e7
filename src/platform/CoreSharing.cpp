#include "platform/CoreSharing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace quarvel::platform {
namespace {

// Steps of each loop: about 16 and 25 microseconds at 3 GHz, long against
// the clock's resolution, short against the phases being looked for.
constexpr long STEPS = 20000;

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

// Twelve additions per step in six independent chains.
double IndependentAdditions() {
  uint64_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  const TClock::time_point start = TClock::now();
  for (long step = 0; step < STEPS; ++step)
    asm volatile(
        "add $1, %0\n\tadd $1, %1\n\tadd $1, %2\n\tadd $1, %3\n\tadd $1, %4\n\tadd $1, %5\n\t"
        "add $1, %0\n\tadd $1, %1\n\tadd $1, %2\n\tadd $1, %3\n\tadd $1, %4\n\tadd $1, %5"
        : "+r"(a), "+r"(b), "+r"(c), "+r"(d), "+r"(e), "+r"(f));
  return Seconds(start);
}

// Four additions per step in one chain, each waiting for the one before.
double DependentAdditions() {
  uint64_t a = 0;
  const TClock::time_point start = TClock::now();
  for (long step = 0; step < STEPS; ++step) asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0" : "+r"(a));
  return Seconds(start);
}

}  // namespace

double AdditionThroughputRatio() {
  // The dependent chain before and after, the shorter counting: an
  // interrupt that lengthens one of them would make the ratio look like a
  // core of its own, and the lowest ratio is what the others are held to.
  const double before = DependentAdditions();
  const double independent = IndependentAdditions();
  const double dependent = std::min(before, DependentAdditions());
  return dependent > 0 ? independent / dependent : 0;
}

bool TCoreSharingCheck::Shared() {
  const double ratio = AdditionThroughputRatio();
  if (ratio < lowest_) {
    // A new lowest counts when a second look agrees: a clock that stumbles
    // once must not make every later look seem shared.
    const double again = AdditionThroughputRatio();
    if (std::abs(again / ratio - 1) <= SHARED_ABOVE_LOWEST / 2) lowest_ = std::max(ratio, again);
  }
  return ratio > lowest_ * (1 + SHARED_ABOVE_LOWEST);
}

}  // namespace quarvel::platform
