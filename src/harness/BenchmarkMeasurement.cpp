/*
 * Times the current candidate over the two halves of the benchmark table and turns the fastest run
 * of each into a score. MeasureBenchmark prepares the table, clock, floating-point mode and
 * current candidate, then has MeasureSubBenchmark pick the workload, table half and scale for
 * Measure. The timed calls reach the candidate through PosExFunction, so it must be set before
 * Measure runs. Errors travel as exceptions up to MeasureBenchmark, which turns them into a
 * failure reason.
 */
#include "harness/BenchmarkMeasurement.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "harness/BenchmarkData.h"
#include "harness/BenchmarkWorkloads.h"
#include "harness/FailureReason.h"
#include "harness/HarnessGlobals.h"
#include "platform/FaultGuard.h"

namespace quarvel {
namespace {

using workloads::RunPasses;
using workloads::TSubBenchmark1Workload;
using workloads::TSubBenchmark2Workload;

int64_t ReadCounter(IHarnessEnvironment& environment) {
  int64_t count = 0;
  if (!environment.QueryPerformanceCounter(count)) throw std::runtime_error("QueryPerformanceCounter failed");
  return count;
}

// Runs the workload NOOFRERUNS times over the entries first .. end-1, each
// run between two counter reads, and scores the fastest run. The table's
// copies are made (when the table changed) before the first read.
template <class Workload>
TSubBenchmarkMeasurement Measure(Workload workload, uint32_t passes, std::size_t first, std::size_t end, double scale,
                                 const TBenchmarkClock& clock) {
  const workloads::TTableCopies& copies = workloads::PrepareTableCopies();
  // Volatile keeps the stores of results that later calls overwrite, so they stay part of the
  // timed work.
  volatile uint32_t slots[Workload::SLOTS] = {};
  TSubBenchmarkMeasurement measurement;
  for (uint32_t run = 0; run < NOOFRERUNS; ++run) {
    const int64_t StartCount = ReadCounter(clock.environment);
    uint64_t& digest = measurement.answers.digest;
    // The digest goes in by value and is replaced on return, so each run continues the last one's
    // fold. Three runs of 100000 passes therefore match the reference digest for 300000 passes.
    platform::CallGuarded([&] { digest = RunPasses(workload, copies, passes, first, end, slots, digest); });
    measurement.answers.calls += static_cast<uint64_t>(passes) * (end - first) * Workload::CALLS_PER_ENTRY;
    const int64_t EndCount = ReadCounter(clock.environment);
    // Signed 64-bit difference, wrapping like the counter hardware would.
    const int64_t NoOfTicks = static_cast<int64_t>(static_cast<uint64_t>(EndCount) - static_cast<uint64_t>(StartCount));
    if (NoOfTicks < 0) throw std::runtime_error("Tick counter wrapped around");
    measurement.ticks.push_back(NoOfTicks);
  }
  // Slots are overwritten by each pair, so what remains is the last pair's answers from the last
  // run.
  for (const volatile uint32_t& slot : slots) measurement.results.push_back(static_cast<uint32_t>(slot));

  int64_t MinNoOfTicks = measurement.ticks.front();
  for (const int64_t ticks : measurement.ticks)
    if (ticks < MinNoOfTicks) MinNoOfTicks = ticks;
  // The one division of the ticks, in extended precision.
  const double RunTimeSec = static_cast<double>(static_cast<long double>(MinNoOfTicks) / clock.frequency);
  // Round to nearest, an exact half to the even neighbour (the mode start-up selects).
  measurement.score = static_cast<double>(std::nearbyint(static_cast<long double>(RunTimeSec) * scale));
  return measurement;
}

}  // namespace

// Halves the table as TableCalls does: of 86 pairs, 0 to 42 go to the first workload and 43 to 85
// to the second.
TSubBenchmarkMeasurement MeasureSubBenchmark(TSubBenchmark which, uint32_t passes, const TBenchmarkClock& clock) {
  const std::size_t half = SubStrArray.size() / 2;
  if (which == TSubBenchmark::First) return Measure(TSubBenchmark1Workload{}, passes, 0, half, SUBBENCH1SCALE, clock);
  return Measure(TSubBenchmark2Workload{}, passes, half, StringArray.size(), SUBBENCH2SCALE, clock);
}

TBenchmarkMeasurement MeasureBenchmark(TPosExFunction function, const TBenchmarkPasses& passes) {
  EnsureBenchmarkTable();
  TBenchmarkMeasurement measurement;
  try {
    IHarnessEnvironment& environment = SystemEnvironment();
    TBenchmarkClock clock{environment, 0};
    if (!environment.QueryPerformanceFrequency(clock.frequency))
      throw std::runtime_error("QueryPerformanceFrequency failed");
    environment.LoadFloatingPointControlWord(MCW_EM);
    // Lives inside the try block, so it is destroyed before the handler runs, on failure as on
    // success.
    const TCurrentCandidate current(function);
    measurement.sub1 = MeasureSubBenchmark(TSubBenchmark::First, passes.Sub1, clock);
    measurement.sub2 = MeasureSubBenchmark(TSubBenchmark::Second, passes.Sub2, clock);
    // Set only once both halves are measured: if the second throws, scores stay empty though sub1
    // is already filled.
    measurement.scores = TBenchmarkRun{measurement.sub1.score, measurement.sub2.score,
                                       measurement.sub1.score + measurement.sub2.score};
  } catch (...) {
    measurement.failureReason = FailureReasonOf(std::current_exception());
  }
  return measurement;
}

}  // namespace quarvel
