// A size sweep that includes a user's candidates, run in a child process of
// its own: the child loads the libraries and times them with the other
// contestants (the built-in entries, the peers, the read loop) in one sweep,
// so all of them meet the same texts in the same states. The candidates'
// code never runs in the caller.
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

// Runs RunSizeSweep on the in-process contestants followed by the loaded
// candidates (role "candidate", named as given). The candidates must have
// been probed (ProbeCandidate) and not have declined to run. progress hears
// of each cell as the child starts it. Throws TLoadError when a library
// cannot be loaded after all, and TSweepChildFailed naming the cell when
// the child ends badly (a crash outside a guarded call, a hang past the
// timeout, an exit, a call the filter refused): no figures survive such a
// run.
sweep::TSweepTimes SweepInChild(const std::vector<sweep::TSweepContestant>& contestants,
                                const std::vector<TExternalCandidate>& candidates,
                                const sweep::TSweepOptions& options, std::chrono::milliseconds timeout,
                                const sweep::TSweepProgress& progress = {});

}  // namespace quarvel::external
