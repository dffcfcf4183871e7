// Validate All on one thread and on every processor of the affinity mask,
// in one run: the time of each, their ratio, and a check that both give the
// same report lines. Repeated (--runs, default 3) with the two runs
// alternating, so both see the same machine load; the minimum, median and
// maximum of each figure close the report. --jobs N sets the workers of the
// parallel run (default: the processors this program may run on, so pin it
// with taskset to choose them).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "harness/ValidationEngine.h"
#include "sysinfo/TarnwickCPUID.h"

namespace {

using namespace quarvel;

struct TTimedRun {
  double seconds;
  std::vector<std::string> lines;
};

TTimedRun TimeValidateAll(const std::vector<TCandidateUnderTest>& table, unsigned jobs) {
  TValidationEngineOptions options;
  options.jobs = jobs;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<TValidationOutcome> outcomes = ValidateCandidates(table, options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  TTimedRun run{seconds, {}};
  for (const TValidationOutcome& outcome : outcomes) run.lines.push_back(outcome.reportLine);
  return run;
}

void PrintSpread(const char* what, std::vector<double> values, const char* format) {
  std::sort(values.begin(), values.end());
  std::printf("%-22s", what);
  for (double value : {values.front(), values[values.size() / 2], values.back()}) std::printf(format, value);
  std::printf("\n");
}

unsigned NumberAfter(int& i, int argc, char** argv) {
  if (i + 1 >= argc) {
    std::fprintf(stderr, "%s needs a number\n", argv[i]);
    std::exit(2);
  }
  return static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
}

}  // namespace

int main(int argc, char** argv) {
  unsigned runs = 3, jobs = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) {
      runs = std::max(1u, NumberAfter(i, argc, argv));
    } else if (std::strcmp(argv[i], "--jobs") == 0) {
      jobs = NumberAfter(i, argc, argv);
    } else {
      std::fprintf(stderr, "usage: %s [--runs R] [--jobs N]\n", argv[0]);
      return 2;
    }
  }
  InitTarnwickCPUID();
  const std::vector<TCandidateUnderTest> table = BuiltInCandidates();
  const unsigned workers = jobs == 0 ? DefaultValidationJobs() : jobs;
  std::printf("Validate All of %zu entries: 1 worker against %u workers, %u runs\n", table.size(), workers, runs);
  std::printf("%-6s%14s%14s%12s\n", "run", "sequential s", "parallel s", "ratio");
  std::vector<double> sequentialTimes, parallelTimes, ratios;
  bool identical = true;
  for (unsigned run = 1; run <= runs; ++run) {
    const TTimedRun sequential = TimeValidateAll(table, 1);
    const TTimedRun parallel = TimeValidateAll(table, workers);
    identical = identical && sequential.lines == parallel.lines;
    sequentialTimes.push_back(sequential.seconds);
    parallelTimes.push_back(parallel.seconds);
    ratios.push_back(parallel.seconds / sequential.seconds);
    std::printf("%-6u%14.1f%14.1f%12.4f\n", run, sequential.seconds, parallel.seconds, ratios.back());
    std::fflush(stdout);
  }
  std::printf("\n%-22s%10s%10s%10s\n", "", "min", "median", "max");
  PrintSpread("sequential s", sequentialTimes, "%10.1f");
  PrintSpread("parallel s", parallelTimes, "%10.1f");
  PrintSpread("parallel / sequential", ratios, "%10.4f");
  std::printf("report lines identical: %s\n", identical ? "yes" : "NO");
  return identical ? 0 : 1;
}
