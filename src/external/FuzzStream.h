// The bulk of a fuzz run of a loaded candidate: for each worker of one
// child, a thread of this process generates the worker's chunks of cases,
// asks its own reference, writes the cases into memory it shares with the
// child, and judges what the child observed of each call, which the child
// writes back into shared memory of its own. What a run
// keeps across the children it needs (a child that crashed is followed by
// others) is the sweep, each worker's next chunk to answer and the lowest
// failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "candidates/CountedString.h"
#include "external/CandidateChildReports.h"
#include "external/ChildProcess.h"
#include "external/IsolatedRuns.h"
#include "fuzz/CaseCheck.h"
#include "fuzz/CaseSweep.h"
#include "fuzz/FuzzCase.h"
#include "fuzz/FuzzRun.h"

namespace quarvel::external {

// The lowest-numbered failing case a run has found, and how it failed: an
// answer this process judged, or the end of a child that crashed or hung on
// it. Safe to offer to from several threads.
class TLowestFailure {
 public:
  struct TFound {
    uint64_t number = 0;
    fuzz::TFuzzCase fuzzCase;
    fuzz::TCaseFailure failure;
    fuzz::TCaseLabel label;
    std::optional<TChildEnd> end;  // set when the candidate's process ended on the case
  };

  explicit TLowestFailure(fuzz::TCaseSweep& sweep) : sweep_(sweep) {}
  // Keeps the failure when number is below the lowest one known, and lowers
  // the sweep's first failure with it.
  void Offer(TFound found);
  std::optional<TFound> Found() const;

 private:
  fuzz::TCaseSweep& sweep_;
  mutable std::mutex lock_;
  std::optional<TFound> found_;
};

// Where a run stands: the chunks as planned (the count, no deadline, no
// failure), the sweep (the deadline and the first failure), and each
// worker's next chunk to answer.
struct TFuzzLedger {
  TFuzzLedger(const fuzz::TFuzzOptions& options, const fuzz::TSweepLimits& planLimits)
      : sweep(options.limits, options.jobs), planned(planLimits, options.jobs), next(sweep.Jobs(), 0), lowest(sweep) {}

  // Worker's next chunk to answer, when it is one the run still needs: it
  // starts below the first failure (and before the deadline, if asked).
  bool NeededNext(unsigned worker, bool heedDeadline, uint64_t& first, uint64_t& count) const;
  // A worker still has a chunk the run needs.
  bool NeedsMore(bool heedDeadline) const;

  // Adds the counts (text classes and kinds) of cases judged on one
  // thread to the run's.
  void Count(const fuzz::TCaseCounts& judged);
  fuzz::TCaseCounts Counts() const;

  fuzz::TCaseSweep sweep;
  const fuzz::TCaseSweep planned;
  // Each worker's entry is moved on by the one thread that judges its
  // answers.
  std::vector<uint64_t> next;
  TLowestFailure lowest;

 private:
  mutable std::mutex countsLock_;
  fuzz::TCaseCounts counts_;
};

// One child answering each worker's chunks from ledger.next on. It ends
// when it finished, when it crashed or hung (TChildEnd says how), or, once a
// failure is known, as soon as every chunk below it is judged: then as
// Finished. ledger.next moves past each chunk whose answers came in.
TChildEnd StreamInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                        const fuzz::TFuzzOptions& options, std::chrono::milliseconds childTime, TFuzzLedger& ledger,
                        TLoadReport& report);

}  // namespace quarvel::external
