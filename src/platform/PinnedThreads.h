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

}  // namespace quarvel::platform
