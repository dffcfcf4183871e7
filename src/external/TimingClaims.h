// The times a child reports for its timed runs, held against what the
// program saw of the child itself: the time it ran by the program's own
// clock, and the processor time the kernel accounted to it. Neither can be
// changed from inside the child, so a child that claims to have run faster
// than it did is caught whatever it writes, within the margins below.
#pragma once

#include <chrono>
#include <string>

namespace quarvel::external {

struct TObservedRuns {
  // From the child's start to its result, by the program's clock: every
  // timed run lies inside it.
  std::chrono::nanoseconds elapsed{0};
  // The child's processor time from the start of the timed runs (as the
  // program read it when told) to the result, and in all.
  std::chrono::nanoseconds processorTime{0};
  std::chrono::nanoseconds totalProcessorTime{0};
};

// Why a claim of `seconds` by the wall clock for each of `runs` runs (the
// fastest of them when there are several, as the benchmark's scores are)
// cannot be true; empty when it can. More than the elapsed time cannot be;
// a processor time in the timed runs more than twice what the claim allows
// cannot either, since a run's processor time is never above its wall time
// and the runs do the same work.
std::string ImplausibleWallClaim(double seconds, unsigned runs, const TObservedRuns& observed);

// The same for a claim of the processor time of one run: no more than the
// child used in all, and no less than half of what it used in the run.
std::string ImplausibleProcessorClaim(double seconds, const TObservedRuns& observed);

}  // namespace quarvel::external
