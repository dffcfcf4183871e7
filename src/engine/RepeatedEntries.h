// The pass plans of a repeated benchmark and the entries it times: a
// built-in entry on the calling thread, a loaded candidate (or any entry
// next to a loaded baseline) in a child process at each visit, and the A/A
// pair, the baseline against itself.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "engine/CodeIdentity.h"
#include "engine/PairedRounds.h"
#include "external/IsolatedRuns.h"
#include "harness/CandidateUnderTest.h"
#include "harness/PrecisionBenchmark.h"

namespace quarvel::engine {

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

// A built-in entry, timed on the calling thread.
TRepeatedEntry BuiltInRepeatedEntry(const TCandidateUnderTest& entry, std::size_t index, const TPairedPasses& passes);

// The A/A pair: the baseline entry timed as an entry of its own in every
// round. Its ratios give the noise floor, not a rank.
TRepeatedEntry BaselineSelfEntry(const TCandidateUnderTest& baseline, const TPairedPasses& passes);

// Each visit of an entry in a fresh child process that times the baseline,
// the entry and the baseline again (TimeBracketedInChild), which the
// timeout bounds.
TTimeBracketed BracketedInChild(const external::TPairedFunction& entry, const external::TPairedFunction& baseline,
                                std::chrono::milliseconds timeout, const TPairedPasses& passes);

// One loaded candidate of a repeated run, timed next to the baseline in a
// child of its own at each visit. One that declines to run here is skipped;
// one that answers wrongly is failed before any round, so it is never ranked.
TRepeatedEntry LoadedRepeatedEntry(const external::TExternalCandidate& candidate, const external::TProbe& probe,
                                   std::chrono::milliseconds timeout, const external::TPairedFunction& baseline,
                                   const TPairedPasses& passes, const TCodeIdentity& code);

// The A/A pair of a loaded baseline, timed against itself in a child at
// each visit; a failure there is the baseline's.
TRepeatedEntry LoadedBaselineSelfEntry(const external::TExternalCandidate& baseline, std::chrono::milliseconds timeout,
                                       const TPairedPasses& passes);

}  // namespace quarvel::engine
