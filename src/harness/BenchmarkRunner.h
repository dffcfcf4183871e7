// The window's Benchmark of one candidate, outside the window: the scores
// of MeasureBenchmark and the report line the window would show for them.
#pragma once

#include <string>

#include "harness/CandidateUnderTest.h"

namespace quarvel {

struct TBenchmarkScores {
  bool failed = false;               // a fault or error: the window's "9999" line
  double score1 = 0, score2 = 0, total = 0;
  std::string failureReason;         // what failed, such as "fault: signal 11 (SIGSEGV)"
  std::string reportLine;            // exactly the window's report line
};

// The window's Benchmark of one candidate (three runs per workload, fastest
// counts), on the calling thread. Benchmarks are never run in parallel:
// they would disturb each other's timings.
TBenchmarkScores BenchmarkCandidate(const TCandidateUnderTest& candidate);

}  // namespace quarvel
