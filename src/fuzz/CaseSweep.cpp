/*
 * Splits the case numbers into chunks by arithmetic alone and runs the worker threads. Planned
 * needs no shared state; Chunk adds the two stops that change during a run, the deadline and the
 * lowest failure, which Failed lowers from any thread.
 */
#include "fuzz/CaseSweep.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quarvel::fuzz {

bool TCaseSweep::Planned(unsigned worker, uint64_t n, uint64_t& first, uint64_t& count) const {
  // With 3 jobs, worker 1 at n = 2 gets chunk 7, so first is 28672; under a limit of 30000 cases,
  // count is 1328.
  first = (n * jobs_ + worker) * CASES_PER_CHUNK;
  if (limits_.cases != 0 && first >= limits_.cases) return false;
  count = limits_.cases != 0 ? std::min(CASES_PER_CHUNK, limits_.cases - first) : CASES_PER_CHUNK;
  return true;
}

bool TCaseSweep::Chunk(unsigned worker, uint64_t n, uint64_t& first, uint64_t& count) const {
  return Planned(worker, n, first, count) && first < FirstFailure() &&
         std::chrono::steady_clock::now() < limits_.deadline;
}

void TCaseSweep::Failed(uint64_t index) {
  uint64_t known = firstFailure_.load(std::memory_order_relaxed);
  // A failed exchange reloads known, so the loop ends once another thread has stored an equal or
  // lower index.
  while (index < known && !firstFailure_.compare_exchange_weak(known, index, std::memory_order_relaxed)) {
  }
}

void RunWorkers(unsigned jobs, const std::function<void(unsigned worker)>& worker,
                const std::function<void()>& progress) {
  std::vector<std::exception_ptr> errors(jobs);
  std::atomic<unsigned> running{jobs};
  std::vector<std::thread> threads;
  threads.reserve(jobs);
  for (unsigned w = 0; w < jobs; ++w)
    threads.emplace_back([&, w] {
      try {
        worker(w);
      } catch (...) {
        // An exception that left the thread's function would end the program. Each worker writes
        // only its own slot, so no lock is needed.
        errors[w] = std::current_exception();
      }
      running.fetch_sub(1);
    });
  for (unsigned tick = 1; running.load() > 0; ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (progress && tick % 10 == 0) progress();
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

}  // namespace quarvel::fuzz
