// Memory and time of one append to a large cumulative file: 50 MB of short
// lines (bare line ends, and lines of a few characters ending in CR LF), as
// a Benchmark All leaves them after years of runs. Each append runs in a
// child process whose peak resident memory is reset first, so the figure
// "peak_over_size" is the memory the append took above what the process
// held before, as a multiple of the old file's size. Beside it, the same
// carry-over done the simple way (the whole file read, split into one
// string per line and joined again) shows what streaming saves.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness/CumulativeBlock.h"
#include "harness/TextLines.h"
#include "platform/FileContents.h"
#include "support/ReplayEnvironment.h"

namespace {

constexpr std::size_t FILE_SIZE = 50u << 20;
constexpr char FILE_NAME[] = "PosEx_1.6.4_Benchmark_Blended_SSE2_Intel_F6_M15.txt";

// A kilobyte field of /proc/self/status ("VmRSS", "VmHWM") in bytes.
double StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) * 1024;
  return 0;
}

// Writes Size bytes of Line repeated, piece by piece.
void WriteRepeated(const std::string& line, std::size_t size) {
  std::ofstream file(FILE_NAME, std::ios::binary | std::ios::trunc);
  std::string piece;
  while (piece.size() < (1u << 20)) piece += line;
  for (std::size_t written = 0; written < size; written += piece.size()) file << piece;
}

struct TMeasure {
  double peakOverBase;
  double seconds;
};

// Runs Work in a child process: its peak memory above the memory at its
// start, and its wall time.
TMeasure InChild(const std::function<void()>& work) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe");
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again at the current size
    const double base = StatusBytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    work();
    const TMeasure measure{StatusBytes("VmHWM") - base,
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    const bool sent = write(channel[1], &measure, sizeof measure) == sizeof measure;
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  TMeasure measure{};
  const bool received = read(channel[0], &measure, sizeof measure) == sizeof measure;
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the child failed");
  return measure;
}

// The append the window's Run All and quarvel-cli --cumulative make.
void AppendStreamed() {
  quarvel::testing::ReplayEnvironment environment;
  const std::vector<std::string> reportLines(81, "PosEx_Vell_IA32_6_a\t0\t301\t290\t591");
  quarvel::AppendCumulativeBlock(
      FILE_NAME, quarvel::CumulativeBlock(environment, quarvel::TReportFile::Benchmark, reportLines), {});
}

// The carry-over as one string per line: read whole, split, joined, written.
void AppendLineByLine() {
  std::ifstream file(FILE_NAME, std::ios::binary);
  const std::string old((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines = quarvel::SplitTextLines(old);
  lines.assign(81, "PosEx_Vell_IA32_6_a\t0\t301\t290\t591");
  lines.emplace_back();
  quarvel::platform::ReplaceFileContents(FILE_NAME, quarvel::JoinTextLines(lines));
}

void Append(benchmark::State& state, const std::string& line, void (*append)()) {
  double worst = 0, seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteRepeated(line, FILE_SIZE);
    state.ResumeTiming();
    const TMeasure measure = InChild(append);
    worst = std::max(worst, measure.peakOverBase);
    seconds += measure.seconds;
    state.SetIterationTime(measure.seconds);
  }
  std::remove(FILE_NAME);
  state.counters["peak_over_size"] = worst / FILE_SIZE;
  state.counters["peak_MB"] = worst / (1 << 20);
  state.counters["seconds"] = seconds / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(Append, streamed_bare_line_ends, std::string("\n"), AppendStreamed)
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Append, streamed_short_lines, std::string("ab\r\n"), AppendStreamed)
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Append, line_by_line_bare_line_ends, std::string("\n"), AppendLineByLine)
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Append, line_by_line_short_lines, std::string("ab\r\n"), AppendLineByLine)
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
