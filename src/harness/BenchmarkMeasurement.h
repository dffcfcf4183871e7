// The benchmark engine as functions: the two timed sub-benchmarks over the
// benchmark table, returning their tick counts, result slots and scores as
// numbers. The window's Benchmark (TMainForm::BenchmarkPosEX) and the
// terminal program both measure through here and only format what they get.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "candidates/CountedString.h"
#include "harness/AnswerDigest.h"
#include "harness/HarnessEnvironment.h"
#include "harness/ReportLine.h"

namespace quarvel {

// Runs per sub-benchmark (the fastest counts), passes per run, and the
// factors that turn the fastest run's seconds into a score.
inline constexpr uint32_t NOOFRERUNS = 3;
inline constexpr uint32_t MAXNOOFRUNSSUB1 = 100000;
inline constexpr uint32_t MAXNOOFRUNSSUB2 = 10000;
inline constexpr double SUBBENCH1SCALE = 880.0;
inline constexpr double SUBBENCH2SCALE = 760.0;
// The x87 control word the scores are computed under: 0x133F, all
// exceptions masked, 64-bit precision, round to nearest.
inline constexpr uint16_t MCW_EM = 4927;

// Passes per run of each sub-benchmark. The program always uses the
// constants above; only tests lower them to keep a real run short.
struct TBenchmarkPasses {
  uint32_t Sub1 = MAXNOOFRUNSSUB1;
  uint32_t Sub2 = MAXNOOFRUNSSUB2;
};

enum class TSubBenchmark { First, Second };

// One sub-benchmark of the current candidate (PosExFunction).
struct TSubBenchmarkMeasurement {
  std::vector<int64_t> ticks;    // counter ticks of each of the NOOFRERUNS runs, in run order
  std::vector<uint32_t> results;  // each call offset's last result, in offset order
  TAnswersDigest answers;        // every answer of the runs, folded in order, the fold going on from run to run
  double score = 0;              // the fastest run in seconds times the scale, rounded to a whole number
};

// The counter the runs are timed by: read through the environment, ticking
// frequency times a second.
struct TBenchmarkClock {
  IHarnessEnvironment& environment;
  int64_t frequency;
};

// Times which over the benchmark table with the current candidate. Raises
// on a counter error ("QueryPerformanceCounter failed", "Tick counter
// wrapped around") and platform::CandidateFault when the candidate faults.
// The benchmark table must have been filled.
TSubBenchmarkMeasurement MeasureSubBenchmark(TSubBenchmark which, uint32_t passes, const TBenchmarkClock& clock);

// Both sub-benchmarks of one candidate. A fault or error is a result:
// scores are then empty and failureReason says what happened.
struct TBenchmarkMeasurement {
  std::optional<TBenchmarkRun> scores;
  std::string failureReason;     // such as "fault: signal 11 (SIGSEGV)" or "QueryPerformanceCounter failed"
  TSubBenchmarkMeasurement sub1, sub2;
  bool Failed() const { return !scores.has_value(); }
};

// The window's Benchmark of function, on the calling thread, timed by the
// machine's counter under MCW_EM: fills the benchmark table when it is empty, makes
// function the current candidate for the run and gives PosExFunction its
// old value back. Benchmarks are never run in parallel: they would disturb
// each other's timings.
TBenchmarkMeasurement MeasureBenchmark(TPosExFunction function, const TBenchmarkPasses& passes = {});

}  // namespace quarvel
