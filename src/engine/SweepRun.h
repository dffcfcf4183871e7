// A size sweep as one call: the plan names the program's own contestants
// (built-in entries, library searches) and the loaded candidates; the run
// checks the candidates' answers first, then times every contestant on one
// processor with the noise probe watching, the candidates in a child process
// of their own (external/IsolatedSweep.h), and returns the typed timings.
#pragma once

#include <chrono>
#include <vector>

#include "engine/EngineErrors.h"
#include "engine/PinnedRun.h"
#include "external/IsolatedRuns.h"
#include "sweep/SizeSweep.h"

namespace quarvel::engine {

struct TSweepPlan {
  std::vector<sweep::TSweepContestant> contestants;      // timed in this process, in this order
  std::vector<external::TExternalCandidate> candidates;  // loaded ones that do not decline to run here; listed last
  sweep::TSweepOptions options;
  std::chrono::milliseconds cellTimeout{0};  // with candidates: the time each cell may take in their child
};

struct TSweepRun {
  sweep::TSweepTimes times;  // the contestants, then the candidates
  TWatchedRun run;
};

// A contestant that faults or answers wrongly in a cell is a result (its
// failure), not an error; loaded candidates that fail the run raise
// TCandidatesFailed, the system's failures TSystemFailure. progress hears of
// each cell as it begins.
TSweepRun RunSweep(const TSweepPlan& plan, const sweep::TSweepProgress& progress = {});

}  // namespace quarvel::engine
