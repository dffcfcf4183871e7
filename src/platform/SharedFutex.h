// Waiting on a word of memory that several processes share (a mapping made
// shared before a fork): the futex call in its form that is not private to
// one process, which std::atomic's wait is.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <ctime>

namespace quarvel::platform {

// Sleeps while word still holds seen, for at most a tenth of a second (the
// caller looks again).
inline void FutexWait(std::atomic<uint32_t>& word, uint32_t seen) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
  const timespec tenth{0, 100'000'000};
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, seen, &tenth, nullptr, 0);
}

// Wakes every process that waits on word.
inline void FutexWake(std::atomic<uint32_t>& word) {
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace quarvel::platform
