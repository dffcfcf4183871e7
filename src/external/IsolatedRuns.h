// The battery and the benchmark of a user's candidate, each run in a child
// process of its own (ChildProcess.h) that loads the library itself, so
// neither its start-up code nor the candidate can harm the caller. A child
// that crashes, hangs past its time, exits or garbles its report gives a
// Failed result whose reason says what happened and where ("killed by
// signal 11 in test 7", "timed out in test 15").
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "external/CandidateLibrary.h"
#include "harness/BenchmarkRunner.h"
#include "harness/PrecisionBenchmark.h"
#include "harness/ValidationEngine.h"

namespace quarvel::external {

struct TExternalCandidate {
  TCandidateLibrary source;
  std::string name;  // shown in reports
};

// Names the candidates by their symbols; where two share a symbol, or a
// symbol is a built-in entry's name, the file name follows in brackets
// ("PosEx (naive.so)").
std::vector<TExternalCandidate> NameCandidates(const std::vector<TCandidateLibrary>& sources,
                                               const std::vector<std::string>& builtInNames);

struct TProbe {
  char alignmentDigit = '0';
  std::string skipReason;  // set when the candidate declines to run here
};

// Loads the library in a child and looks the symbol up, running nothing.
// Throws TLoadError: the file's problems, a missing symbol with its close
// names, or a library whose start-up code crashed, hung or exited
// (CrashedWhileLoading).
TProbe ProbeCandidate(const TCandidateLibrary& source, std::chrono::milliseconds timeout);

struct TExternalValidation {
  TValidationOutcome outcome;
  std::string skipReason;  // set when the candidate declined to run: outcome.passed is then false
};

// The validation tests as ValidateCandidateFrom runs them, from startRandomState,
// in a child. testStarted (optional) hears of each test as it begins.
TExternalValidation ValidateInChild(const TExternalCandidate& candidate, uint32_t startRandomState,
                                    std::chrono::milliseconds timeout,
                                    const std::function<void(int test)>& testStarted = {});

struct TExternalBenchmark {
  TBenchmarkScores scores;
  char alignmentDigit = '0';
  std::string skipReason;     // set when the candidate declined to run
  std::string failureReason;  // set when the child ended badly
};

// BenchmarkCandidate in a child.
TExternalBenchmark BenchmarkInChild(const TExternalCandidate& candidate, std::chrono::milliseconds timeout);

struct TBracketedExternalTiming {
  TPrecisionTiming before, entry, after;  // entry failed, with the reason, when the child ended badly
  std::string skipReason;                 // set when the candidate declined to run
};

// One round of a paired benchmark in a fresh child: unrecorded warm-up runs
// of the built-in baseline and the candidate (both start cold there), then
// the baseline, the candidate and the baseline again, each timed by
// TimeWorkloadsMedian(slice, slices), side by side in the same process.
TBracketedExternalTiming TimeBracketedInChild(const TExternalCandidate& candidate, TPosExFunction baseline,
                                              const TPrecisionPasses& slice, unsigned slices,
                                              std::chrono::milliseconds timeout);

// The candidate's answers on the benchmark table against the reference's,
// in a child: "wrong result in pair N (...)" for the first that differs,
// nothing when all agree or when the child ended without a verdict (the
// benchmark run then meets the same end and reports it).
std::optional<std::string> WrongAnswerInChild(const TExternalCandidate& candidate, std::chrono::milliseconds timeout);

}  // namespace quarvel::external
