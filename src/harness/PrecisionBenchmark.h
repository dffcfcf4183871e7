// Precise timing of one candidate for repeated runs: one run of each of the
// benchmark engine's two workloads (the same calls, passes and current-
// candidate pointer as one of its three runs), given as nanoseconds per call
// instead of a rounded score. The terminal program repeats it in shuffled
// order and summarises the samples.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "candidates/CountedString.h"
#include "harness/BenchmarkMeasurement.h"

namespace quarvel {

struct TPrecisionPasses {
  uint32_t sub1 = MAXNOOFRUNSSUB1;
  uint32_t sub2 = MAXNOOFRUNSSUB2;
};

struct TPerCallTimes {
  double sub1 = 0;    // workload 1: the first half of the table at offsets 1-4
  double sub2 = 0;    // workload 2: the second half at offsets 1, 2, 3, 4, 5, 7, 11
  double total = 0;   // both runs' time over both runs' calls
};

// Nanoseconds per call by two clocks read around the same runs: the
// window's counter (wall-clock time), and the processor time of the
// benchmark thread, which leaves out the time the system gave the thread's
// processor to other work.
struct TPrecisionTiming {
  bool failed = false;
  std::string failure;    // why the run failed, such as "fault: signal 11"
  TPerCallTimes wall;
  TPerCallTimes thread;
};

// The calls of one run of each workload with these passes.
struct TWorkloadCalls {
  double sub1 = 0, sub2 = 0;
};
TWorkloadCalls CallsPerRun(const TPrecisionPasses& passes);

// Times one run of each workload for function. Fills the benchmark table
// when it is empty. PosExFunction points to function during the run and
// is given its old value back afterwards. A fault inside the candidate or a
// counter error gives a failed timing, not an exception.
TPrecisionTiming TimeWorkloadsOnce(TPosExFunction function, const TPrecisionPasses& passes = {});

// Each figure (both workloads by both clocks) the median of that figure
// over timings, none of which failed; an even count takes the mean of the
// middle two.
TPrecisionTiming MedianTiming(std::span<const TPrecisionTiming> timings);

// True when the processor's core runs other work beside this thread right
// now (platform/CoreSharing.h).
using TSharedCoreCheck = std::function<bool()>;

// Tries of slices in all, as a multiple of the slices asked for, when the
// core is found shared.
inline constexpr unsigned SHARED_SLICE_TRIES = 3;

// The median (MedianTiming) of slices timings by timeSlice, failing with
// the first that fails. With a check, which looks before the first timing
// and after each, a timing with a shared look on either side is left out
// and another taken, up to SHARED_SLICE_TRIES times slices timings in all;
// when none ran on a core of its own, the median takes them all.
TPrecisionTiming MedianOfSlices(const std::function<TPrecisionTiming()>& timeSlice, unsigned slices,
                                const TSharedCoreCheck& shared = {});

// The median of slices short runs: each slice is TimeWorkloadsOnce with
// slicePasses (MedianOfSlices). A slow phase of the machine shorter than
// half of the slices moves none of the figures.
TPrecisionTiming TimeWorkloadsMedian(TPosExFunction function, const TPrecisionPasses& slicePasses, unsigned slices,
                                     const TSharedCoreCheck& shared = {});

}  // namespace quarvel
