// Checked cases per second of a fuzz run on 1 and on 2 jobs, every check
// on, of one piece of code two ways: a built-in entry in this process, and
// the same code loaded from a library in a child, which answers while this
// process generates the cases, asks the reference and judges the child's
// observations (a thread of this process per job). A run is the default
// count of cases; each loaded run starts its child and loads the library
// anew. Pin it to choose the processors: `taskset -c 12` for one,
// `taskset -c 12,13` for two. items_per_second is the figure; the loaded
// one's over the built-in one's, and 2 jobs' over 1 job's, are the ratios
// to read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "candidates/CandidateTable.h"
#include "external/IsolatedFuzz.h"
#include "fuzz/FuzzRun.h"

namespace {

using namespace quarvel;

// Built in, and exported by the library QUARVEL_SAME_CODE_LIBRARY.
constexpr const char* ENTRY = "PosEx_Tarq_IA32_4_a";

fuzz::TFuzzOptions Options(uint64_t seed, int64_t jobs) {
  fuzz::TFuzzOptions options;
  options.seed = seed;
  options.jobs = static_cast<unsigned>(jobs);
  options.limits.cases = fuzz::DEFAULT_FUZZ_CASES;
  return options;
}

TPosExFunction Reference() { return CandidateEntry(0).function; }

void Report(benchmark::State& state, uint64_t cases, bool passed) {
  state.SetItemsProcessed(static_cast<int64_t>(cases));
  if (!passed) state.SkipWithError("a case failed: the figure is not a full run's");
}

void BM_BuiltInEntry(benchmark::State& state) {
  TPosExFunction entry = nullptr;
  for (const TCandidateEntry& candidate : CandidateEntries())
    if (candidate.name == ENTRY) entry = candidate.function;
  if (entry == nullptr) {
    state.SkipWithError("no such built-in entry");
    return;
  }
  uint64_t cases = 0, seed = 1;
  bool passed = true;
  for (auto _ : state) {
    const fuzz::TFuzzOutcome outcome = fuzz::FuzzCandidate(entry, Reference(), Options(seed++, state.range(0)));
    cases += outcome.cases;
    passed = passed && !outcome.failure;
  }
  Report(state, cases, passed);
}

void BM_LoadedCandidate(benchmark::State& state) {
  const external::TExternalCandidate candidate{{QUARVEL_SAME_CODE_LIBRARY, ENTRY}, ENTRY};
  uint64_t cases = 0, seed = 1;
  bool passed = true;
  for (auto _ : state) {
    const external::TExternalFuzz run =
        external::FuzzInChild(candidate, Reference(), Options(seed++, state.range(0)), std::chrono::seconds(60));
    cases += run.outcome.cases;
    passed = passed && !run.outcome.failure && run.skipReason.empty();
  }
  Report(state, cases, passed);
}

}  // namespace

BENCHMARK(BM_BuiltInEntry)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadedCandidate)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
