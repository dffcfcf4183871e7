/*
 * Times one candidate function over the two halves of the benchmark table and turns the clock
 * readings into nanoseconds per call. TimeWorkloadsOnce is the core: it makes sure the table is
 * filled, times one run of each workload and converts a fault or a counter error into a failed
 * timing. TimeWorkloadSlices repeats it, handing each slice's answer digests to the next, and
 * TimeWorkloadsLowQuantile reduces the slices to one timing through QuantileTiming. The table and
 * the current candidate are shared state, so the table must be filled before its sizes are read.
 */
#include "harness/PrecisionBenchmark.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "harness/BenchmarkData.h"
#include "harness/BenchmarkWorkloads.h"
#include "harness/HarnessGlobals.h"
#include "platform/FaultGuard.h"
#include "platform/MemoryLimit.h"
#include "platform/PerformanceCounter.h"
#include "stats/SampleStatistics.h"

namespace quarvel {
namespace {

int64_t ReadCounter() {
  int64_t count = 0;
  if (!platform::QueryCounter(count)) throw std::runtime_error("QueryPerformanceCounter failed");
  return count;
}

int64_t ReadThreadTime() {
  int64_t nanoseconds = 0;
  if (!platform::QueryThreadTime(nanoseconds)) throw std::runtime_error("the thread's processor time cannot be read");
  return nanoseconds;
}

struct TRunTimes {
  int64_t wall = 0;     // counter ticks
  int64_t thread = 0;   // nanoseconds
  TAnswersDigest answers;
};

// One run of the workload over the entries first .. end-1, between readings
// of both clocks (the thread's time is read inside the counter's readings).
template <class Workload>
TRunTimes TimeOneRun(Workload workload, const workloads::TTableCopies& copies, uint32_t passes, std::size_t first,
                     std::size_t end, const TAnswersDigest& from) {
  // Volatile, so stores into the slots cannot be optimised away as unused results.
  volatile uint32_t slots[Workload::SLOTS] = {};
  uint64_t digest = from.digest;
  const int64_t start = ReadCounter();
  const int64_t threadStart = ReadThreadTime();
  platform::CallGuarded([&] { digest = workloads::RunPasses(workload, copies, passes, first, end, slots, digest); });
  const int64_t threadEnd = ReadThreadTime();
  const int64_t ticks = ReadCounter() - start;
  // Thrown as an exception, this reaches TimeWorkloadsOnce, which makes a failed timing of it.
  if (ticks < 0) throw std::runtime_error("Tick counter wrapped around");
  // Widened before multiplying so that the product is formed in 64 bits: 10 passes over entries 0
  // to 49 with 4 calls each add 2000.
  const uint64_t calls = static_cast<uint64_t>(passes) * (end - first) * Workload::CALLS_PER_ENTRY;
  return {ticks, threadEnd - threadStart, {digest, from.calls + calls}};
}

// The total is weighted by calls, not the mean of the two figures: 1000 ns over 100 calls and 6000
// ns over 200 give 10, 30 and 7000 / 300, about 23.3. A workload without calls gives 0 instead of
// dividing by zero.
TPerCallTimes PerCall(double ns1, double ns2, double calls1, double calls2) {
  const auto per = [](double ns, double calls) { return calls > 0 ? ns / calls : 0; };
  return {per(ns1, calls1), per(ns2, calls2), per(ns1 + ns2, calls1 + calls2)};
}

}  // namespace

TPrecisionTiming FailedTiming(std::string failure) {
  TPrecisionTiming timing;
  timing.failed = true;
  timing.failure = std::move(failure);
  return timing;
}

// The halves must match the ranges TimeWorkloadsOnce runs, or the per-call figures would be wrong.
// An odd table gives its extra entry to the second half: 7 entries split into 3 and 4.
TWorkloadCalls CallsPerRun(const TPrecisionPasses& passes) {
  EnsureBenchmarkTable();
  const std::size_t half = SubStrArray.size() / 2;
  const std::size_t end = StringArray.size();
  return {static_cast<double>(passes.sub1) * static_cast<double>(half * workloads::TSubBenchmark1Workload::CALLS_PER_ENTRY),
          static_cast<double>(passes.sub2) *
              static_cast<double>((end - half) * workloads::TSubBenchmark2Workload::CALLS_PER_ENTRY)};
}

TPrecisionTiming TimeWorkloadsOnce(TPosExFunction function, const TPrecisionPasses& passes,
                                   const TWorkloadAnswers& from) {
  // Must precede the two sizes below: read from an empty table they would be 0, and neither run
  // would make a call.
  const auto [calls1, calls2] = CallsPerRun(passes);  // fills the table when it is empty
  const std::size_t half = SubStrArray.size() / 2;
  const std::size_t end = StringArray.size();
  TPrecisionTiming timing;
  try {
    const workloads::TTableCopies& copies = workloads::PrepareTableCopies();  // before the runs, not in them
    const TCurrentCandidate current(function);
    const TRunTimes run1 = TimeOneRun(workloads::TSubBenchmark1Workload{}, copies, passes.sub1, 0, half, from.sub1);
    const TRunTimes run2 = TimeOneRun(workloads::TSubBenchmark2Workload{}, copies, passes.sub2, half, end, from.sub2);
    timing.answers = {run1.answers, run2.answers};
    // At 10,000,000 counts per second, for example, one tick is 100 ns.
    const double tickNs = 1e9 / static_cast<double>(platform::COUNTER_FREQUENCY);
    timing.wall = PerCall(static_cast<double>(run1.wall) * tickNs, static_cast<double>(run2.wall) * tickNs, calls1,
                          calls2);
    timing.thread = PerCall(static_cast<double>(run1.thread), static_cast<double>(run2.thread), calls1, calls2);
    timing.wallSeconds = static_cast<double>(run1.wall + run2.wall) * tickNs * 1e-9;
    timing.threadSeconds = static_cast<double>(run1.thread + run2.thread) * 1e-9;
  } catch (const platform::CandidateFault& fault) {
    // Replaces the whole timing, so no figures or answers of a half-finished run survive.
    timing = FailedTiming("fault: signal " + std::to_string(fault.Signal()) + platform::OwnOutOfMemoryNote());
  } catch (const std::exception& error) {
    timing = FailedTiming(error.what());
  }
  return timing;
}

// Takes each of the six figures on its own, so the total need not come from the same timing as the
// sub-benchmark figures. Failed timings are not filtered out; their zeros would pull the result
// down. Answers and seconds stay at their defaults for the caller to fill.
TPrecisionTiming QuantileTiming(std::span<const TPrecisionTiming> timings, double quantile) {
  if (timings.empty()) throw std::invalid_argument("no timings to take a quantile of");
  // figures[f][timing]: wall sub1, sub2, total, then thread sub1, sub2, total.
  std::vector<std::vector<double>> figures(6);
  for (std::vector<double>& figure : figures) figure.reserve(timings.size());
  for (const TPrecisionTiming& timing : timings) {
    const TPerCallTimes* clocks[] = {&timing.wall, &timing.thread};
    for (std::size_t c = 0; c < 2; ++c) {
      figures[3 * c].push_back(clocks[c]->sub1);
      figures[3 * c + 1].push_back(clocks[c]->sub2);
      figures[3 * c + 2].push_back(clocks[c]->total);
    }
  }
  TPrecisionTiming result;
  TPerCallTimes* clocks[] = {&result.wall, &result.thread};
  for (std::size_t c = 0; c < 2; ++c)
    *clocks[c] = {stats::Quantile(figures[3 * c], quantile), stats::Quantile(figures[3 * c + 1], quantile),
                  stats::Quantile(figures[3 * c + 2], quantile)};
  return result;
}

TSliceTimings TimeWorkloadSlices(TPosExFunction function, const TPrecisionPasses& slicePasses, unsigned slices) {
  if (slices == 0) throw std::invalid_argument("no slices to time");
  TSliceTimings timings;
  while (timings.size() < slices) {
    timings.push_back(TimeWorkloadsOnce(function, slicePasses, timings.empty() ? TWorkloadAnswers{} : timings.back().answers));
    // The failed slice stays in the list as its last element, so the list may be shorter than
    // asked for but is never empty.
    if (timings.back().failed) break;
  }
  return timings;
}

TPrecisionTiming TimeWorkloadsLowQuantile(TPosExFunction function, const TPrecisionPasses& slicePasses,
                                          unsigned slices) {
  const TSliceTimings timings = TimeWorkloadSlices(function, slicePasses, slices);
  // Checking the last slice is enough, because a failure ends the list.
  if (timings.back().failed) return timings.back();
  TPrecisionTiming quantile = QuantileTiming(timings, SLICE_QUANTILE);
  // Digests and call counts accumulate from slice to slice, so the last one is taken as it is,
  // while the seconds belong to single slices and are summed: three slices of 0.01 s give 0.03 s.
  quantile.answers = timings.back().answers;
  for (const TPrecisionTiming& slice : timings) {
    quantile.wallSeconds += slice.wallSeconds;
    quantile.threadSeconds += slice.threadSeconds;
  }
  return quantile;
}

}  // namespace quarvel
