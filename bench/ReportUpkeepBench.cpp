// What the harness does to the report after every benchmark of a Bench
// Test: one sort and both spread displays, on a report of 1,000 lines as a
// Bench Test leaves it (every candidate about twelve times, sorted by total,
// the newest line at the end). Compared with one benchmark of a candidate
// with the program's constants, which a Bench Test runs 902 times.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "candidates/CandidateTable.h"
#include "harness/HarnessGlobals.h"
#include "harness/MainForm.h"
#include "support/BenchTestReport.h"
#include "support/RecordingWindow.h"
#include "support/ReplayEnvironment.h"

namespace {

using quarvel::TMainForm;

constexpr int REPORT_LINES = 1000;

void SortAndSpreadDisplays(benchmark::State& state) {
  quarvel::testing::RecordingWindow window(quarvel::testing::CandidateRadioItems());
  quarvel::testing::ReplayEnvironment environment;
  TMainForm form(window, environment);
  std::vector<std::string> report = quarvel::testing::BenchTestReport(REPORT_LINES - 1);
  // The newest line: a total in the middle moves up about half the report.
  report.push_back("PosEx_Pirl_SSE2_1_c\t8\t200\t199\t399");
  for (auto _ : state) {
    state.PauseTiming();
    window.report = report;
    window.editWrites.clear();
    state.ResumeTiming();
    form.SortRichEdit();
    form.BenchmarkTest();
    form.AlignmentTest();
  }
  state.counters["lines"] = REPORT_LINES;
}
BENCHMARK(SortAndSpreadDisplays)->Unit(benchmark::kMicrosecond);

// One benchmark of a candidate with the program's passes and reruns.
void OneBenchmark(benchmark::State& state) {
  quarvel::testing::RecordingWindow window(quarvel::testing::CandidateRadioItems());
  quarvel::testing::ReplayEnvironment environment;
  TMainForm form(window, environment);
  window.onRadioIndexChanged = [&] { form.OnRadioIndexChanged(); };
  form.OnCreate();
  window.SetRadioItemIndex(static_cast<int>(state.range(0)));
  for (auto _ : state) form.BenchmarkPosEX();
  state.SetLabel(window.report.back());
}
// The reference, and the copies of the groups that score lowest here.
BENCHMARK(OneBenchmark)->Arg(0)->Arg(49)->Arg(45)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
