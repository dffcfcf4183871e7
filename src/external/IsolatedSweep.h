// A size sweep that includes a user's candidates. The candidates are timed
// in a child process that loads their libraries; the program's own
// contestants (the built-in entries, the peers, the read loops) are timed in
// the caller, which loads none. The two take turns on the same processor,
// cell by cell and round by round, over the same cells: round r of a
// candidate runs right before or after round r of the read loops, in an
// order drawn from the seed, and the child is held still (stopped) while the
// caller times, so that nothing a candidate leaves running, such as a
// spinning thread, takes the processor from the program's own contestants.
// The candidates' code never runs in the caller.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <vector>

#include "external/IsolatedRuns.h"
#include "sweep/SizeSweep.h"

namespace quarvel::external {

// The sweep's process ended badly: the candidates' failure, not the system's.
class TSweepChildFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs the sweep of the in-process contestants and the read loops here and
// of the loaded candidates (role "candidate", named as given) in the child;
// the results list the candidates after the contestants. The candidates
// must have been probed (ProbeCandidate) and not have declined to run.
// progress hears of each cell as the child begins it. Throws
// TLoadError when a library cannot be loaded after all, and
// TSweepChildFailed naming the cell when the child ends badly (a crash
// outside a guarded call, a hang past the timeout, an exit, a call the
// filter refused): no figures survive such a run.
sweep::TSweepTimes SweepBesideCandidates(const std::vector<sweep::TSweepContestant>& contestants,
                                         const std::vector<TExternalCandidate>& candidates,
                                         const sweep::TSweepOptions& options, std::chrono::milliseconds timeout,
                                         const sweep::TSweepProgress& progress = {});

}  // namespace quarvel::external
