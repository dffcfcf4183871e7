#include "harness/PrecisionBenchmark.h"

#include <stdexcept>
#include <string>

#include "harness/BenchmarkData.h"
#include "harness/BenchmarkWorkloads.h"
#include "harness/HarnessGlobals.h"
#include "platform/FaultGuard.h"
#include "platform/PerformanceCounter.h"

namespace quarvel {
namespace {

// Gives PosExFunction its previous value back, whatever happens.
class TCurrentCandidate {
 public:
  explicit TCurrentCandidate(TPosExFunction function) : previous_(PosExFunction) { PosExFunction = function; }
  ~TCurrentCandidate() { PosExFunction = previous_; }
  TCurrentCandidate(const TCurrentCandidate&) = delete;
  TCurrentCandidate& operator=(const TCurrentCandidate&) = delete;

 private:
  TPosExFunction previous_;
};

int64_t ReadCounter() {
  int64_t count = 0;
  if (!platform::QueryCounter(count)) throw std::runtime_error("QueryPerformanceCounter failed");
  return count;
}

// Nanoseconds of one run of the workload over the entries first .. end-1.
template <class Workload>
int64_t TimeOneRun(Workload workload, uint32_t passes, std::size_t first, std::size_t end) {
  volatile uint32_t slots[Workload::SLOTS] = {};
  const int64_t start = ReadCounter();
  platform::CallGuarded([&] { workloads::RunPasses(workload, passes, first, end, slots); });
  const int64_t ticks = ReadCounter() - start;
  if (ticks < 0) throw std::runtime_error("Tick counter wrapped around");
  return ticks;
}

}  // namespace

TPrecisionTiming TimeWorkloadsOnce(TPosExFunction function, const TPrecisionPasses& passes) {
  EnsureBenchmarkTable();
  const std::size_t half = SubStrArray.size() / 2;
  const std::size_t end = StringArray.size();
  const double calls1 =
      static_cast<double>(passes.sub1) * static_cast<double>(half * workloads::TSubBenchmark1Workload::CALLS_PER_ENTRY);
  const double calls2 = static_cast<double>(passes.sub2) *
                        static_cast<double>((end - half) * workloads::TSubBenchmark2Workload::CALLS_PER_ENTRY);
  TPrecisionTiming timing;
  try {
    const TCurrentCandidate current(function);
    const int64_t ticks1 = TimeOneRun(workloads::TSubBenchmark1Workload{}, passes.sub1, 0, half);
    const int64_t ticks2 = TimeOneRun(workloads::TSubBenchmark2Workload{}, passes.sub2, half, end);
    // The counter counts nanoseconds (its frequency is 10^9 per second).
    const double scale = 1e9 / static_cast<double>(platform::COUNTER_FREQUENCY);
    timing.sub1NsPerCall = calls1 > 0 ? static_cast<double>(ticks1) * scale / calls1 : 0;
    timing.sub2NsPerCall = calls2 > 0 ? static_cast<double>(ticks2) * scale / calls2 : 0;
    timing.totalNsPerCall =
        calls1 + calls2 > 0 ? static_cast<double>(ticks1 + ticks2) * scale / (calls1 + calls2) : 0;
  } catch (const platform::CandidateFault& fault) {
    timing = {true, "fault: signal " + std::to_string(fault.Signal()), 0, 0, 0};
  } catch (const std::exception& error) {
    timing = {true, error.what(), 0, 0, 0};
  }
  return timing;
}

}  // namespace quarvel
