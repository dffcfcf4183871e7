// What a candidate's child costs to start, with and without the
// system-call filter: a child that reports nothing and ends, and one that
// installs the filter first (as every loaded candidate's child does once its
// library is loaded). The difference is the filter's share of each child.
// A second pair times calls of a built-in entry in a child with and without
// the filter, so that the filter's cost on the timed calls shows as a ratio,
// and a third times the two children one after the other in each iteration
// (an A/A pair), the figure the ratio of their times. The child start is
// also timed in a program that holds the benchmark table's copies, which
// every child inherits.
#include <benchmark/benchmark.h>

#include <chrono>

#include "candidates/PosExRTLUnit.h"
#include "external/ChildProcess.h"
#include "external/Sandbox.h"
#include "harness/PrecisionBenchmark.h"
#include "harness/TableCopies.h"

namespace {

using quarvel::external::RunInChild;
using quarvel::external::TMessage;
using quarvel::external::TReportChannel;

constexpr std::chrono::milliseconds TIMEOUT{10000};

void StartChild(benchmark::State& state, bool filtered) {
  for (auto _ : state) {
    const auto end = RunInChild(
        [&](TReportChannel& channel) {
          if (filtered) quarvel::external::EnterSandbox(channel.Fd());
        },
        TIMEOUT, [](const TMessage&) {});
    benchmark::DoNotOptimize(end.kind);
  }
}

void BM_ChildStart(benchmark::State& state) { StartChild(state, false); }
void BM_ChildStartFiltered(benchmark::State& state) { StartChild(state, true); }
void BM_ChildStartWithTableCopies(benchmark::State& state) {
  quarvel::workloads::PrepareTableCopies();
  StartChild(state, true);
}
BENCHMARK(BM_ChildStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChildStartFiltered)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChildStartWithTableCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

// One slice of the timed workloads in a child, filtered or not: the
// child's own reading of the wall clock per call, reported back.
double TimeCallsInChild(bool filtered) {
  const quarvel::TPrecisionPasses slice{2000, 200};
  double perCall = 0;
  RunInChild(
      [&](TReportChannel& channel) {
        if (filtered) quarvel::external::EnterSandbox(channel.Fd());
        const quarvel::TPrecisionTiming timing = quarvel::TimeWorkloadsOnce(PosEx_RTLFixed, slice);
        channel.Send(quarvel::external::TMessageType::Result,
                     quarvel::external::TPayloadWriter().Double(timing.wall.total).Payload());
      },
      TIMEOUT, [&](const TMessage& message) {
        quarvel::external::TPayloadReader reader(message.payload);
        perCall = reader.Double();
      });
  return perCall;
}

// Each child makes its own copies of the table, before its timed run.
void TimedCalls(benchmark::State& state, bool filtered) {
  for (auto _ : state) state.SetIterationTime(TimeCallsInChild(filtered) * 1e-9);
}

// Filtered over unfiltered, the two in turn (which goes first alternates).
void BM_TimedCallsFilteredOverPlain(benchmark::State& state) {
  double ratios = 0;
  bool filteredFirst = false;
  for (auto _ : state) {
    double filtered = 0, plain = 0;
    if (filteredFirst) filtered = TimeCallsInChild(true);
    plain = TimeCallsInChild(false);
    if (!filteredFirst) filtered = TimeCallsInChild(true);
    ratios += filtered / plain;
    filteredFirst = !filteredFirst;
  }
  state.counters["filtered_over_plain"] = benchmark::Counter(ratios, benchmark::Counter::kAvgIterations);
}

void BM_TimedCalls(benchmark::State& state) { TimedCalls(state, false); }
void BM_TimedCallsFiltered(benchmark::State& state) { TimedCalls(state, true); }
BENCHMARK(BM_TimedCalls)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_TimedCallsFiltered)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_TimedCallsFilteredOverPlain)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

}  // namespace
