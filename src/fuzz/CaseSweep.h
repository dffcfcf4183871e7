// How a fuzz run shares its case numbers out among workers: chunks of
// consecutive numbers, chunk k to worker k mod jobs, so the same cases are
// checked whatever the timing. A run ends at a number of cases or at a
// deadline, and once a failure is known, no worker starts a chunk past it:
// the failure reported is the lowest-numbered one, the same for any number
// of jobs when the run counts cases.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>

namespace quarvel::fuzz {

inline constexpr uint64_t CASES_PER_CHUNK = 4096;
inline constexpr uint64_t NO_FAILURE = std::numeric_limits<uint64_t>::max();

struct TSweepLimits {
  uint64_t cases = 0;  // 0: no count, only the deadline
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

class TCaseSweep {
 public:
  TCaseSweep(const TSweepLimits& limits, unsigned jobs) : limits_(limits), jobs_(jobs == 0 ? 1 : jobs) {}

  unsigned Jobs() const { return jobs_; }
  // The first case number of worker's n-th chunk and the number of cases in
  // it; false when the worker has no more to do.
  bool Chunk(unsigned worker, uint64_t n, uint64_t& first, uint64_t& count) const;
  // As Chunk, with no regard to the deadline or to a failure: the chunk the
  // run holds under that number, if any.
  bool Planned(unsigned worker, uint64_t n, uint64_t& first, uint64_t& count) const;
  // A failure at case number index: lowers the lowest known failure.
  void Failed(uint64_t index);
  uint64_t FirstFailure() const { return firstFailure_.load(std::memory_order_relaxed); }
  // Cases checked so far, for progress and throughput.
  void Checked(uint64_t count) { checked_.fetch_add(count, std::memory_order_relaxed); }
  uint64_t CheckedSoFar() const { return checked_.load(std::memory_order_relaxed); }

 private:
  TSweepLimits limits_;
  unsigned jobs_;
  std::atomic<uint64_t> firstFailure_{NO_FAILURE};
  std::atomic<uint64_t> checked_{0};
};

// Runs worker(w) on jobs threads (the calling thread waits) and calls
// progress() on the calling thread about five times a second meanwhile.
// An exception in a worker is raised again here once all have ended.
void RunWorkers(unsigned jobs, const std::function<void(unsigned worker)>& worker,
                const std::function<void()>& progress);

}  // namespace quarvel::fuzz
