// quarvel-cli bench --repetitions N (N > 1): the results of N paired rounds
// against a baseline (engine/PairedRounds.h), per entry its median ratio to
// the baseline with a 95 % interval, the median time per call with its
// spread, and a rank from paired comparisons. Also what the single run
// shares: the noise warnings of the pinned run.
#pragma once

#include <string>
#include <vector>

#include "cli/OutputFormat.h"
#include "cli/ResultTable.h"
#include "engine/PairedRounds.h"
#include "engine/PinnedRun.h"
#include "engine/RepeatedEntries.h"
#include "engine/RoundFigures.h"

namespace quarvel::cli {

struct TRepeatedBenchOptions {
  engine::TRoundPlan plan;
  std::string baselineName;
  bool baselineLoaded = false;  // a loaded candidate: every entry is timed with it in a child
  engine::TPairedPasses passes;
  engine::TReference reference = engine::TReference::AllEntries;
};

// The results as rows in rank order (failed entries, then skipped ones,
// last), with the summary lines and the context members of the run. The A/A
// pair is the last entry of results.
// The run's conditions (the share of rounds on a shared core, the load and
// the busy processors) are its summary's and context's too.
TResultTable RepeatedResultTable(const std::vector<engine::TRepeatedEntry>& results,
                                 const TRepeatedBenchOptions& options, const engine::TRoundsDone& done,
                                 const engine::TWatchedRun& run);

// The run's context members and summary lines for the noise seen, shared by
// the single and the repeated run, and the same warnings on standard error
// unless the results carrying them go to the terminal standard error shows
// (output is where and in which form the results go).
void AddNoiseWarnings(TResultTable& table, const engine::TWatchedRun& run, const TOutputOptions& output);

}  // namespace quarvel::cli
