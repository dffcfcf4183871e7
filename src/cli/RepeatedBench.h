// quarvel-cli bench --repetitions N (N > 1): every selected entry and every
// loaded candidate timed N times, each repetition visiting them in a fresh
// shuffled order, and per entry the median time per call with its spread, a
// 95 % interval and a rank group. Also the pieces the single run shares: the
// processor pin and the noise warnings.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/Progress.h"
#include "cli/ResultTable.h"
#include "harness/CandidateUnderTest.h"
#include "harness/PrecisionBenchmark.h"
#include "stats/NoiseProbe.h"

namespace quarvel::cli {

// The clock whose figures rank the entries; both are recorded.
enum class TBenchClock {
  bcThread,  // the benchmark thread's processor time: time lent to other work is left out
  bcWall,    // the window's counter
};

struct TRepeatedBenchOptions {
  unsigned repetitions = 2;
  TBenchClock clock = TBenchClock::bcThread;
  uint64_t seed = 0;
  TPrecisionPasses passes;
};

// Times one run of both workloads; firstVisit is set on an entry's first
// visit, which an unrecorded warm-up run comes right before.
using TTimeOnce = std::function<TPrecisionTiming(bool firstVisit)>;

struct TRepeatedEntry {
  std::optional<std::size_t> index;       // in the table; empty for a loaded candidate
  std::string name;
  char alignmentDigit = '0';
  TTimeOnce timeOnce;
  std::optional<std::string> skipReason;  // a loaded candidate that declined to run: never timed
  std::vector<TPrecisionTiming> timings;  // one per repetition until a failure
  std::optional<std::string> failure;
};

// A built-in entry, timed on the calling thread.
TRepeatedEntry BuiltInRepeatedEntry(const TCandidateUnderTest& entry, std::size_t index, const TPrecisionPasses& passes);

// Runs the repetitions on the calling thread, which the caller has pinned.
// An entry whose run fails is not timed again.
void RunRepetitions(std::vector<TRepeatedEntry>& entries, unsigned repetitions, uint64_t seed, TProgress& progress);

// The results as rows in rank order (failed entries, then skipped ones, last), with the
// summary lines and the context members of the run.
TResultTable RepeatedResultTable(const std::vector<TRepeatedEntry>& results, const TRepeatedBenchOptions& options);

// What the machine did while a run's work ran, and where it ran.
struct TWatchedRun {
  std::vector<stats::TNoiseWarning> warnings;
  std::optional<uint32_t> processor;  // empty when the system refused the pin
};

// Runs work with the calling thread kept on one processor and the noise
// probe watching; the pin ends before this returns, so that a report header
// built afterwards counts every processor the program may use.
TWatchedRun RunPinnedAndWatched(const std::function<void()>& work);

// The run's context members and standard-error lines for the noise seen,
// shared by the single and the repeated run.
void AddNoiseWarnings(TResultTable& table, const TWatchedRun& run);

}  // namespace quarvel::cli
