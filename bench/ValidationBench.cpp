// The time of one validation (the twenty tests) of the reference and of one
// vector candidate, and the share of it that the harness spends outside the
// candidate's own calls.
//
// Method: replay. One untimed run records every result the candidate gives,
// in call order. Each iteration then times the battery twice: with the real
// candidate (T), and with a replaying stand-in that returns the recorded
// results in order without searching (R). The random generator is reset
// before every run, so every run makes the same calls on the same texts and
// the replay stays in step (checked at the end). R is all the harness's work
// (building strings, reference calls, loops, guards, window calls) plus the
// stand-in's array read per call, which counts against the harness, so
// R / T is an upper bound of the harness share. The stand-in's calls alone
// are timed too (S: the same number of calls through a function pointer in
// a bare loop); (R - S) / T is the share without them, that is without the
// cost of making the calls at all. The fastest iteration of each kind is
// taken, which keeps other load on the machine out of the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "candidates/CandidateTable.h"
#include "harness/HarnessGlobals.h"
#include "harness/RandomGenerator.h"
#include "support/ValidationFixture.h"

namespace {

using namespace quarvel;

TPosExFunction recordedCandidate = nullptr;
std::vector<int32_t> recordedResults;
std::size_t replayed = 0;

extern "C" int32_t RecordResult(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t result = recordedCandidate(SubStr, S, Offset);
  recordedResults.push_back(result);
  return result;
}

extern "C" int32_t ReplayResult(CountedString, CountedString, int32_t) {
  return replayed < recordedResults.size() ? recordedResults[replayed++] : -1;
}

// The stand-in's calls alone: every recorded result replayed once through a
// function pointer, in seconds.
double TimedStandInCalls() {
  TPosExFunction volatile standIn = ReplayResult;
  replayed = 0;
  int32_t sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t call = 0; call < recordedResults.size(); ++call) sum += standIn(nullptr, nullptr, 1);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(sum);
  return elapsed.count();
}

// One validation run with `function` as the candidate; its duration in
// seconds, or a negative value when it did not pass.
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
  recordedCandidate = entry->function;
  recordedResults.clear();
  if (TimedValidation(fixture, RecordResult) < 0) {
    state.SkipWithError("the candidate does not pass the validation");
    return;
  }
  double fastestReal = std::numeric_limits<double>::infinity();
  double fastestReplay = fastestReal;
  double fastestStandIn = fastestReal;
  for (auto _ : state) {
    const double real = TimedValidation(fixture, entry->function);
    state.PauseTiming();
    replayed = 0;
    const double replay = TimedValidation(fixture, ReplayResult);
    state.ResumeTiming();
    if (real < 0 || replay < 0 || replayed != recordedResults.size()) {
      state.SkipWithError("the replay left the recorded sequence of calls");
      return;
    }
    fastestReal = std::min(fastestReal, real);
    fastestReplay = std::min(fastestReplay, replay);
    state.PauseTiming();
    fastestStandIn = std::min(fastestStandIn, TimedStandInCalls());
    state.ResumeTiming();
  }
  state.counters["calls"] = static_cast<double>(recordedResults.size());
  state.counters["fastest_ms"] = 1e3 * fastestReal;
  state.counters["harness_ms"] = 1e3 * fastestReplay;
  state.counters["stand_in_calls_ms"] = 1e3 * fastestStandIn;
  state.counters["harness_share_%"] = 100.0 * fastestReplay / fastestReal;
  state.counters["harness_share_net_%"] = 100.0 * (fastestReplay - fastestStandIn) / fastestReal;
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
        ->Iterations(5);
  }
  return true;
}();

}  // namespace
