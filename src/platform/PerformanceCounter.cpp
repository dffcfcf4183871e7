/*
 * Reads two Linux clocks as 64-bit nanosecond counts; a result is written only when the clock call
 * succeeds.
 */
#include "platform/PerformanceCounter.h"

#include <time.h>

namespace quarvel::platform {

bool QueryCounterFrequency(int64_t& frequency) {
  timespec resolution{};
  // The resolution itself is not used; the call only tests that the clock exists.
  if (clock_getres(CLOCK_MONOTONIC_RAW, &resolution) != 0) return false;
  frequency = COUNTER_FREQUENCY;
  return true;
}

bool QueryCounter(int64_t& count) {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_RAW, &now) != 0) return false;
  // For example, 2 s and 5 ns give 2000000005.
  count = static_cast<int64_t>(now.tv_sec) * COUNTER_FREQUENCY + now.tv_nsec;
  return true;
}

bool QueryThreadTime(int64_t& nanoseconds) {
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return false;
  nanoseconds = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  return true;
}

}  // namespace quarvel::platform
