// The high-resolution counter: CLOCK_MONOTONIC_RAW in nanoseconds, so its
// frequency is 1,000,000,000 counts per second.
#pragma once

#include <cstdint>

namespace quarvel::platform {

inline constexpr int64_t COUNTER_FREQUENCY = 1'000'000'000;

// Both return false when the clock cannot be read.
bool QueryCounterFrequency(int64_t& frequency);
bool QueryCounter(int64_t& count);

// The processor time the calling thread has used, in nanoseconds: unlike the
// counter it stands still while the system runs something else on the
// thread's processor. False when it cannot be read.
bool QueryThreadTime(int64_t& nanoseconds);

}  // namespace quarvel::platform
