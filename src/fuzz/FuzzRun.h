// A fuzz run of one candidate against the reference: generated cases on
// every worker, each with every check on, the first failure shrunk.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "candidates/CountedString.h"
#include "fuzz/CaseCheck.h"
#include "fuzz/CaseSchedule.h"
#include "fuzz/CaseSweep.h"
#include "fuzz/FuzzCase.h"

namespace quarvel::fuzz {

// The cases a run checks unless told otherwise: enough that the schedule
// reaches every length class many times.
inline constexpr uint64_t DEFAULT_FUZZ_CASES = 1000000;

struct TFuzzOptions {
  uint64_t seed = 1;
  TSweepLimits limits;
  unsigned jobs = 1;
  // Called a few times a second with the cases checked so far, on one
  // thread that is no worker's (the calling thread for a built-in entry).
  std::function<void(uint64_t checked)> progress;
};

// How many cases fell in each text length class and were of each kind.
struct TCaseCounts {
  TClassCounts textClasses{};
  TKindCounts kinds{};

  void Count(const TCaseLabel& label);
  // The counts of one worker added to a run's.
  void Add(const TCaseCounts& part);
};

struct TFuzzFailure {
  TFuzzCase fuzzCase;    // the smallest case found that fails the same way
  TCaseFailure failure;  // how it fails
  uint64_t caseNumber = 0;  // the generated case it was shrunk from
  std::optional<TCaseLabel> label;  // what kind of case that was; none for a saved case run again
  std::size_t generatedPatternLength = 0, generatedTextLength = 0;
  std::size_t shrinkAttempts = 0;
};

struct TFuzzOutcome {
  uint64_t cases = 0;  // cases checked
  TCaseCounts counts;  // of those, how many in each text length class and of each kind
  double seconds = 0;  // the time they took, shrinking left out
  std::optional<TFuzzFailure> failure;
};

// Shrinks a failing case: each step must fail with the same kind of check.
TFuzzFailure ShrinkFailure(TPosExFunction candidate, TPosExFunction reference, const TFuzzCase& fuzzCase,
                           const TCaseFailure& failure, uint64_t caseNumber);

TFuzzOutcome FuzzCandidate(TPosExFunction candidate, TPosExFunction reference, const TFuzzOptions& options);

}  // namespace quarvel::fuzz
