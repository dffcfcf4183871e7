// A fuzz run of a user's candidate, in child processes of its own, so a
// crash or a hang is a result. The child only calls the candidate, on each
// worker's own pages with every check on, and hands back its answers; this
// process generates the same cases, asks the reference, and decides. The
// failure reported is the lowest-numbered failing case, as for a built-in
// entry: a child that crashed or hung is followed by one that finds the
// case it ended on, and by one that answers what the run still needs below
// it. The failing case is shrunk in a child, and the shrunk case run once
// more in a fresh one before it is reported, so a verdict never rests on a
// child's word alone.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "candidates/CountedString.h"
#include "external/IsolatedRuns.h"
#include "fuzz/FuzzReplay.h"
#include "fuzz/FuzzRun.h"

namespace quarvel::external {

struct TExternalFuzz {
  fuzz::TFuzzOutcome outcome;
  char alignmentDigit = '0';
  std::string skipReason;  // set when the candidate declined to run
};

// The cases options asks for, on options.jobs threads in one child. timeout
// bounds each child (the run's own time comes on top with a deadline).
TExternalFuzz FuzzInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                          const fuzz::TFuzzOptions& options, std::chrono::milliseconds timeout);

// The given cases in one child, in order, up to the first that fails,
// which is reported with the case number it was saved with.
TExternalFuzz ReplayInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                            const std::vector<fuzz::TCaseToReplay>& cases, std::chrono::milliseconds timeout);

}  // namespace quarvel::external
