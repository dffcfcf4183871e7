// The time of one validation (the twenty tests) of the reference and of one
// vector candidate, and the share of it that the harness spends outside the
// candidate's own calls.
//
// Method: marginal cost of the candidate's calls. Every call of the battery
// goes through PosExFunction. Besides the plain run, the battery runs twice
// more with PosExFunction set to a wrapper: CallOnce calls the candidate
// once, CallTwice calls it twice on the same arguments and returns the
// second result. Both wrappers add the same call overhead, so
//   candidate time C = T(CallTwice) - T(CallOnce)
//   harness time   H = T(CallOnce) - C
// and the harness share is H / T(CallOnce). The random generator is reset
// before every run, so all runs search the same texts. The wrapper's own
// overhead counts as harness time, and so does whatever only the first of two
// back-to-back calls pays (a store of the harness still in flight when the
// candidate loads the same bytes, a branch history the second call reuses):
// the share is an upper bound.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>

#include "candidates/CandidateTable.h"
#include "harness/HarnessGlobals.h"
#include "harness/RandomGenerator.h"
#include "support/ValidationFixture.h"

namespace {

using namespace quarvel;

TPosExFunction wrappedCandidate = nullptr;

extern "C" int32_t CallOnce(CountedString SubStr, CountedString S, int32_t Offset) {
  return wrappedCandidate(SubStr, S, Offset);
}

extern "C" int32_t CallTwice(CountedString SubStr, CountedString S, int32_t Offset) {
  benchmark::DoNotOptimize(wrappedCandidate(SubStr, S, Offset));
  return wrappedCandidate(SubStr, S, Offset);
}

// One validation of `function`; its duration in seconds, or a negative
// value when the candidate did not pass.
double TimedValidation(testing::ValidationFixture& fixture, TPosExFunction function) {
  ValidationRandom = TRandomGenerator();
  PosExFunction = function;
  fixture.window.report.clear();
  const auto start = std::chrono::steady_clock::now();
  fixture.form.ValidateCurrentCandidate();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const bool passed = fixture.window.report.size() == 1 && fixture.window.report[0].ends_with("\tPassed");
  return passed ? elapsed.count() : -1.0;
}

void ValidateCandidate(benchmark::State& state, const TCandidateEntry* entry) {
  testing::ValidationFixture fixture({entry->name});
  wrappedCandidate = entry->function;
  double once = 0, twice = 0;
  for (auto _ : state) {
    const double plain = TimedValidation(fixture, entry->function);
    state.PauseTiming();
    const double onceRun = TimedValidation(fixture, CallOnce);
    const double twiceRun = TimedValidation(fixture, CallTwice);
    state.ResumeTiming();
    if (plain < 0 || onceRun < 0 || twiceRun < 0) {
      state.SkipWithError("the candidate does not pass the validation");
      return;
    }
    once += onceRun;
    twice += twiceRun;
  }
  const double candidate = twice - once;
  const double harness = once - candidate;
  const double runs = static_cast<double>(state.iterations());
  state.counters["candidate_ms"] = 1e3 * candidate / runs;
  state.counters["harness_ms"] = 1e3 * harness / runs;
  state.counters["harness_share_%"] = 100.0 * harness / once;
}

// The vector candidate to time: PosEx_Pirl_SSE2_1_a when present, else the
// first SSE2 entry, else the first SSE entry, else the first hand-written
// one.
const TCandidateEntry* VectorCandidate() {
  for (std::string_view preferred : {"PosEx_Pirl_SSE2_1_a", "_SSE2_", "_SSE_", "_IA32_"})
    for (const TCandidateEntry& entry : CandidateEntries())
      if (entry.name == preferred || entry.name.find(preferred) != std::string::npos) return &entry;
  return nullptr;
}

const bool registered = [] {
  const TCandidateEntry* entries[] = {&CandidateEntries()[0], VectorCandidate()};
  for (const TCandidateEntry* entry : entries) {
    if (entry == nullptr) continue;
    benchmark::RegisterBenchmark(("Validate/" + entry->name).c_str(), ValidateCandidate, entry)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  return true;
}();

}  // namespace
