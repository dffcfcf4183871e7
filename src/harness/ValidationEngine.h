// The validation battery for candidates outside the window: one candidate on
// the calling thread, or many at once on worker threads with results equal,
// byte for byte, to the sequential run in table order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "harness/CandidateUnderTest.h"

namespace quarvel {

// The first failing input of a failed validation, as ErrorTrap reports it.
struct TValidationFailure {
  int test = 0;                      // 1..ValidationTestCount()
  std::string pattern, text;         // the bytes of the failing input (may hold any byte)
  int32_t offset = 0;
  std::optional<int32_t> expected;   // what a correct PosEx returns
  std::optional<int32_t> returned;   // what the candidate returned (empty when it faulted)
  std::string reason;                // e.g. "wrong result", "fault: signal 11 (SIGSEGV)"
  std::string message;               // ErrorTrap's message text for this input
};

struct TValidationOutcome {
  std::string name;
  char alignmentDigit = '0';
  bool passed = false;
  std::optional<TValidationFailure> failure;
  std::string reportLine;            // exactly the window's report line
  uint32_t endRandomState = 0;       // validation random state after this entry
};

// Runs the validation tests on one candidate on the calling thread, starting the
// validation random generator at startRandomState; testStarted (optional) is
// called with each test's number as it begins (an exception out of it abandons
// the run, which then counts as failed). The calling thread's current
// candidate and random state are as before afterwards.
TValidationOutcome ValidateCandidateFrom(const TCandidateUnderTest& candidate, uint32_t startRandomState,
                                         const std::function<void(int test)>& testStarted = {});

struct TValidationEngineOptions {
  unsigned jobs = 0;                 // 0: the processors of the affinity mask
  uint32_t startRandomState = 0;
  std::function<void(std::size_t done, std::size_t total)> progress;  // called on the caller's thread
};

// The battery for many candidates, in parallel, with results identical to the
// sequential run in table order (the random state runs on from entry to entry).
// jobs = 1 is the sequential run on the calling thread.
std::vector<TValidationOutcome> ValidateCandidates(std::span<const TCandidateUnderTest> candidates,
                                                   const TValidationEngineOptions& options);

// The random state after a passing validation that started at state: every
// passing run draws the same number of random bytes.
uint32_t StateAfterPassingRun(uint32_t state);

// The workers ValidateCandidates starts for jobs = 0: the processors this
// process may run on.
unsigned DefaultValidationJobs();

}  // namespace quarvel
