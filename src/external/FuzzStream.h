// The bulk of a fuzz run of a loaded candidate: this process generates each
// worker's chunks of cases, asks its own reference and writes the cases
// into memory it shares with one child, which answers them with the
// candidate, every check on; this process judges the answers. What a run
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

  fuzz::TCaseSweep sweep;
  const fuzz::TCaseSweep planned;
  std::vector<uint64_t> next;
  TLowestFailure lowest;
  // The text classes and kinds of the cases judged, counted where they are
  // judged (one thread at a time).
  fuzz::TCaseCounts counts;
};

// One child answering each worker's chunks from ledger.next on. It ends
// when it finished, when it crashed or hung (TChildEnd says how), or, once a
// failure is known, as soon as every chunk below it is in: then as Finished.
// ledger.next moves past each chunk whose answers came in.
TChildEnd StreamInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                        const fuzz::TFuzzOptions& options, std::chrono::milliseconds childTime, TFuzzLedger& ledger,
                        TLoadReport& report);

}  // namespace quarvel::external
