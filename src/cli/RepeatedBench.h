// quarvel-cli bench --repetitions N (N > 1): every selected entry and every
// loaded candidate timed in N paired rounds against a baseline
// (PairedRounds.h), and per entry its median ratio to the baseline with a
// 95 % interval, the median time per call with its spread, and a rank from
// paired comparisons. Also the pieces the single run shares: the processor
// pin and the noise warnings.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/OutputFormat.h"
#include "cli/PairedRounds.h"
#include "cli/ResultTable.h"
#include "harness/CandidateUnderTest.h"
#include "harness/PrecisionBenchmark.h"
#include "stats/NoiseProbe.h"

namespace quarvel::cli {

// How a round times an entry: in sweeps visits of slices short runs each
// (TimeWorkloadSlices), whose SLICE_QUANTILE over the round stands for the
// round; whole is the passes of all of them together. An entry timed in a
// child gets one visit of all the slices.
struct TPairedPasses {
  TPrecisionPasses slice;
  unsigned slices = 1;  // per visit
  unsigned sweeps = 1;
  TPrecisionPasses whole;
};

// The timing of the rounds: a tenth of the window's passes an entry a
// round, in short slices spread over the round's sweeps.
TPairedPasses PairedPasses();

struct TRepeatedBenchOptions {
  TRoundPlan plan;
  std::string baselineName;
  bool baselineLoaded = false;  // a loaded candidate: every entry is timed with it in a child
  TPairedPasses passes;
};

// A built-in entry, timed on the calling thread.
TRepeatedEntry BuiltInRepeatedEntry(const TCandidateUnderTest& entry, std::size_t index, const TPairedPasses& passes);

// The A/A pair: the baseline entry timed as an entry of its own in every
// round. Its ratios give the noise floor, not a rank.
TRepeatedEntry BaselineSelfEntry(const TCandidateUnderTest& baseline, const TPairedPasses& passes);

// The results as rows in rank order (failed entries, then skipped ones,
// last), with the summary lines and the context members of the run. The A/A
// pair is the last entry of results.
TResultTable RepeatedResultTable(const std::vector<TRepeatedEntry>& results, const TRepeatedBenchOptions& options,
                                 const TRoundsDone& done);

// What the machine did while a run's work ran, and where it ran.
struct TWatchedRun {
  std::vector<stats::TNoiseWarning> warnings;
  std::optional<uint32_t> processor;  // empty when the system refused the pin
};

// Runs work with the calling thread kept on one processor and the noise
// probe watching; the pin ends before this returns, so that a report header
// built afterwards counts every processor the program may use.
TWatchedRun RunPinnedAndWatched(const std::function<void()>& work);

// The run's context members and summary lines for the noise seen, shared by
// the single and the repeated run, and the same warnings on standard error
// unless the results carrying them go to the terminal standard error shows
// (output is where and in which form the results go).
void AddNoiseWarnings(TResultTable& table, const TWatchedRun& run, const TOutputOptions& output);

}  // namespace quarvel::cli
