// What a Bench Test spends on the report after each benchmark, in the real
// window on Qt's offscreen platform: the sort and both spread displays on
// reports of 81, 1,000 and 10,000 lines (sorted by total, the newest line at
// the end with a total from the middle). Beside it the same sort made the
// earlier way, one exchange of the window's lines at a time, and one
// benchmark of the fastest candidate, which a Bench Test runs 902 times.
// The upkeep's share of a Bench Test is upkeep / (benchmark + upkeep).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "harness/MainForm.h"
#include "harness/ReportLine.h"
#include "sysinfo/TextFormat.h"
#include "support/BenchTestReport.h"
#include "support/ReplayEnvironment.h"
#include "ui/MainWindow.h"

namespace {

using quarvel::TMainForm;

constexpr char NEWEST_LINE[] = "PosEx_Pirl_SSE2_1_c\t8\t200\t199\t399";

// The window and its form, started as the program starts them.
struct Bench {
  quarvel::testing::ReplayEnvironment environment;
  quarvel::ui::MainWindow window;
  std::unique_ptr<TMainForm> form;

  Bench() {
    form = std::make_unique<TMainForm>(window, environment);
    window.AttachForm(*form);
    form->OnCreate();
    window.show();
    QApplication::processEvents();
  }
  ~Bench() { form->OnDestroy(); }
};

std::vector<std::string> ReportBeforeTheNewestLine(int lines) { return quarvel::testing::BenchTestReport(lines - 1); }

// The report as a benchmark leaves it: the earlier lines, the newest one
// appended last and drawn, untimed.
void ShowReportWithNewestLine(Bench& bench, const std::vector<std::string>& report) {
  bench.window.ReportReplaceLines(report);
  bench.window.ReportAppend(NEWEST_LINE);
  QApplication::processEvents();
}

// Sort and both displays, as the "Benchmark" button runs them.
void SortAndSpreadDisplays(benchmark::State& state) {
  Bench bench;
  const std::vector<std::string> report = ReportBeforeTheNewestLine(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    ShowReportWithNewestLine(bench, report);
    state.ResumeTiming();
    bench.form->SortRichEdit();
    bench.form->BenchmarkTest();
    bench.form->AlignmentTest();
    QApplication::processEvents();  // the repaint that follows
  }
  state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(SortAndSpreadDisplays)->Arg(81)->Arg(1000)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);

// The same order made with one exchange of the window's lines per step of
// the insertion, as the sort did before it worked on a copy.
void SortByWindowExchanges(benchmark::State& state) {
  Bench bench;
  const std::vector<std::string> report = ReportBeforeTheNewestLine(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    ShowReportWithNewestLine(bench, report);
    state.ResumeTiming();
    const std::vector<std::string> lines = bench.window.ReportLines();
    std::vector<long double> keys;
    for (const std::string& line : lines) keys.push_back(quarvel::StrToFloat(quarvel::KeyTextOf(line), '.'));
    for (std::size_t line = 1; line < keys.size(); ++line)
      for (std::size_t position = line; position > 0 && keys[position] < keys[position - 1]; --position) {
        bench.window.ReportExchange(static_cast<int>(position - 1), static_cast<int>(position));
        std::swap(keys[position], keys[position - 1]);
      }
    QApplication::processEvents();
  }
  state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(SortByWindowExchanges)->Arg(81)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

// One benchmark with the program's passes and reruns; Arg is the entry.
void OneBenchmark(benchmark::State& state) {
  Bench bench;
  bench.window.SetRadioItemIndex(static_cast<int>(state.range(0)));
  for (auto _ : state) bench.form->BenchmarkPosEX();
  state.SetLabel(bench.window.ReportLines().back());
}
// The copy of the group that scores lowest here.
BENCHMARK(OneBenchmark)->Arg(45)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
