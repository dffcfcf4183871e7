// The cost of one guarded candidate call against an unguarded one.
#include <benchmark/benchmark.h>

#include "candidates/CandidateTable.h"
#include "candidates/SharedString.h"
#include "platform/FaultGuard.h"

namespace {

using quarvel::SharedString;
using quarvel::TPosExFunction;

// The pattern starts at the fifth character, so the search is short and the guard's cost is not
// lost in it.
const SharedString PATTERN("ab");
const SharedString TEXT("xxxxab");

void UnguardedCall(benchmark::State& state) {
  // Volatile forces a fresh read of the pointer for each call, so the compiler cannot bind the
  // call to a known function.
  TPosExFunction volatile candidate = quarvel::CandidateEntry(0).function;
  for (auto _ : state) benchmark::DoNotOptimize(candidate(PATTERN.Handle(), TEXT.Handle(), 1));
}

void GuardedCall(benchmark::State& state) {
  TPosExFunction volatile candidate = quarvel::CandidateEntry(0).function;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        quarvel::platform::CallGuarded([&] { return candidate(PATTERN.Handle(), TEXT.Handle(), 1); }));
}

BENCHMARK(UnguardedCall);
BENCHMARK(GuardedCall);

}  // namespace
