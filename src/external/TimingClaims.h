// The times a child reports for its timed runs, held against what the
// program saw of the child itself: the time it ran by the program's own
// clock, and the processor time the kernel accounted to it. Neither can be
// changed from inside the child, so a child that claims to have run faster
// than it did is caught whatever it writes, within the bounds below.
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

// A claim may fall short of the processor time the child used in its timed
// runs by this share at most: what lies between the runs (clock readings,
// the report) took under 0.1% of it in a benchmark, and up to 6% in a
// repeated one, whose slices are short, on a processor shared with other
// work (docs/measurements/candidate-isolation.md).
inline constexpr double CLAIM_SHORTFALL = 0.1;

// Why a claim of `seconds` by the wall clock for all the child's timed runs
// together cannot be true; empty when it can. More than the elapsed time
// cannot be; less than the processor time the child used in the timed runs
// (less CLAIM_SHORTFALL) cannot either, since a run's processor time is
// never above its wall time.
std::string ImplausibleWallClaim(double seconds, const TObservedRuns& observed);

// The same for a claim of the processor time of all the timed runs: no more
// than the child used in all, and no less than it used in the runs (less
// CLAIM_SHORTFALL).
std::string ImplausibleProcessorClaim(double seconds, const TObservedRuns& observed);

}  // namespace quarvel::external
