// Short-lived threads, each pinned to one logical processor, awaited together
// with a time limit. The processor lists use cpu_set_t of any size, so
// machines with more than 32 (or 1024) logical processors are covered.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace quarvel::platform {

// Logical processors that are online (at least 1).
uint32_t OnlineProcessorCount();

// Logical processors this process may run on, ascending. Raises the system
// error when the affinity cannot be read.
std::vector<uint32_t> UsableProcessors();

// Starts one thread per entry of processors, pinned to it before it runs,
// executing probe(index). Waits at most limit for all of them. Raises the
// system error when a thread cannot be created or pinned, and ETIMEDOUT when
// the limit passes. A thread that is still running after that keeps its own
// share of probe (and so of whatever probe captured) until it ends.
void RunPinnedThreads(const std::vector<uint32_t>& processors,
                      std::function<void(std::size_t)> probe,
                      std::chrono::milliseconds limit);

// Keeps the calling thread on one processor while it lives, so that a
// measurement is not moved between processors (each move costs cold caches
// and may land on a slower or busier one), then gives the thread back the
// processors it had. Pinning is best effort: where the system refuses it,
// Pinned() is false and the thread runs as before.
class TThreadPin {
 public:
  // The processor the thread runs on now, where the scheduler found room.
  TThreadPin();
  ~TThreadPin();
  TThreadPin(const TThreadPin&) = delete;
  TThreadPin& operator=(const TThreadPin&) = delete;

  bool Pinned() const { return pinned_; }
  uint32_t Processor() const { return processor_; }

 private:
  std::vector<uint32_t> previous_;
  uint32_t processor_ = 0;
  bool pinned_ = false;
};

}  // namespace quarvel::platform
