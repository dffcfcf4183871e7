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
#include <vector>

#include "candidates/CountedString.h"
#include "harness/AnswerDigest.h"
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
  // Every answer of the timed calls, folded in order: of the run, or of all
  // the slices of a timing that stands for several.
  TWorkloadAnswers answers;
  // The seconds the timed calls took in all by each clock: of the run, or
  // of all the slices of a timing that stands for several.
  double wallSeconds = 0, threadSeconds = 0;
};

// A timing that failed, and why.
TPrecisionTiming FailedTiming(std::string failure);

// The calls of one run of each workload with these passes.
struct TWorkloadCalls {
  double sub1 = 0, sub2 = 0;
};
TWorkloadCalls CallsPerRun(const TPrecisionPasses& passes);

// Times one run of each workload for function. Fills the benchmark table
// when it is empty. PosExFunction points to function during the run and
// is given its old value back afterwards. A fault inside the candidate or a
// counter error gives a failed timing, not an exception. The answers' digests
// go on from from.
TPrecisionTiming TimeWorkloadsOnce(TPosExFunction function, const TPrecisionPasses& passes = {},
                                   const TWorkloadAnswers& from = {});

// Each figure (both workloads by both clocks) the quantile (0 to 1) of that
// figure over timings, none of which failed, between the two nearest ranks
// as a linear interpolation: 0.5 is the median, the mean of the middle two
// of an even count.
TPrecisionTiming QuantileTiming(std::span<const TPrecisionTiming> timings, double quantile);

// What stands for many slices of one entry: their tenth percentile. On a
// shared machine a slice runs in one of several states (a core of its own,
// or a core whose other hardware thread serves other work, which slows each
// routine by its own amount), and the share of each state moves from one run
// to the next. The median follows that share; the tenth percentile keeps to
// the fastest state as long as one slice in ten meets it
// (docs/measurements/paired-comparisons.md).
inline constexpr double SLICE_QUANTILE = 0.1;

// The timings of one visit's slices in the order timed. A slice that fails
// ends the visit and is its last.
using TSliceTimings = std::vector<TPrecisionTiming>;

// Slices short runs of function, each TimeWorkloadsOnce with slicePasses,
// the answers' digests going on from one slice to the next.
TSliceTimings TimeWorkloadSlices(TPosExFunction function, const TPrecisionPasses& slicePasses, unsigned slices);

// The SLICE_QUANTILE of slices short runs (TimeWorkloadSlices), with the
// last slice's digests, which cover every call of all of them, and the
// seconds of all of them together; or the first that failed.
TPrecisionTiming TimeWorkloadsLowQuantile(TPosExFunction function, const TPrecisionPasses& slicePasses,
                                          unsigned slices);

}  // namespace quarvel
