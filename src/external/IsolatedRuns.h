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
#include <variant>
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

// BenchmarkCandidate in a child. The answers of every timed call, folded
// in order, must be the reference's: a candidate whose are not fails, named
// by the first wrong pair a checked re-run finds.
TExternalBenchmark BenchmarkInChild(const TExternalCandidate& candidate, std::chrono::milliseconds timeout);

struct TBracketedExternalTiming {
  // The entry failed, with the reason, when the child ended badly while it
  // ran the entry; before failed when it ended badly while it ran the baseline.
  TPrecisionTiming before, entry, after;
  std::string skipReason;  // set when the entry, a loaded candidate, declined to run
};

// What a child of a paired benchmark times: a built-in entry's function, run
// as it is, or a loaded candidate, which the child loads itself.
using TPairedFunction = std::variant<TPosExFunction, TExternalCandidate>;

// One round of a paired benchmark in a fresh child: unrecorded warm-up runs
// of the baseline and the entry (both start cold there), then the baseline,
// the entry and the baseline again, each timed by
// TimeWorkloadsLowQuantile(slice, slices), side by side in the same process. A
// loaded baseline was vetted before the rounds: the child loads it without a
// report of its own and gives every benchmark input to it through the
// checking stub, as to a loaded entry.
TBracketedExternalTiming TimeBracketedInChild(const TPairedFunction& entry, const TPairedFunction& baseline,
                                              const TPrecisionPasses& slice, unsigned slices,
                                              std::chrono::milliseconds timeout);

// The candidate's answers on the benchmark table against the reference's:
// a child gives every input through the checking stub, then calls the
// candidate directly on each as the timed loops do and sends the answers;
// this process compares them. "wrong result in pair N (...)" for the first
// that differs; how the child ended when it sent no answers (a check that
// ends without a verdict fails the candidate); nothing when all agree or the
// candidate declined to run.
std::optional<std::string> WrongAnswerInChild(const TExternalCandidate& candidate, std::chrono::milliseconds timeout);

}  // namespace quarvel::external
