// --candidate FILE.so[:SYMBOL], --timeout SECONDS and --candidate-memory
// SIZE for validate, bench and fuzz:
// a user's candidates, loaded from shared libraries, each run in a process
// of its own after the selected built-in entries.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/Progress.h"
#include "cli/Selection.h"
#include "cli/CodeIdentity.h"
#include "cli/ResultTable.h"
#include "external/IsolatedRuns.h"
#include "external/Sandbox.h"

namespace CLI {
class App;
}

namespace quarvel::cli {

struct TExternalOptions {
  std::vector<std::string> candidates;  // FILE.so[:SYMBOL], in the order given
  double timeoutSeconds = 60;
  uint64_t candidateMemory = external::DEFAULT_MEMORY_LIMIT;  // bytes
};

void AddExternalCandidateOptions(CLI::App& command, TExternalOptions& options);

// The built-in entries to run: as SelectEntries, except that with
// --candidate and no SELECTION (nor --all) none are.
TSelection SelectBuiltIns(const std::vector<TCandidateUnderTest>& table, const TSelectionOptions& selection,
                          const TExternalOptions& external);

struct TExternalRun {
  std::vector<external::TExternalCandidate> candidates;
  std::vector<external::TProbe> probes;  // one per candidate: its alignment digit and skip reason
  std::vector<external::TLibraryIdentity> libraries;  // one per candidate
  std::chrono::milliseconds timeout{0};
};

// Names the candidates and loads each once in a child of its own, before
// anything runs, so a bad file stops the program at once: a missing symbol
// raises UsageError, every other load error SystemError (one line each).
TExternalRun PrepareExternalCandidates(const TExternalOptions& options, const std::vector<TCandidateUnderTest>& table);

// The battery of each candidate in turn, the random state running on from
// startRandomState as it would in one sequential run.
std::vector<external::TExternalValidation> ValidateExternals(const TExternalRun& run, uint32_t startRandomState,
                                                             const TProgressOptions& progress);

// The benchmark of each candidate in turn. One whose benchmark went well
// but whose answers on the benchmark table differ from the reference's is
// failed, with "wrong result in pair N (...)" as its reason, and loses its
// scores and report line.
std::vector<external::TExternalBenchmark> BenchmarkExternals(const TExternalRun& run,
                                                             const TProgressOptions& progress);

// For a run that loaded candidates: the namespaces their processes ran
// without, in the context ("isolation") and, where there are any, as a line
// of the text form's summary.
void AddIsolation(TResultTable& table, const TExternalRun& run);

// The library and symbol of candidate number Candidate of the run.
TCodeIdentity CodeIdentityOf(const TExternalRun& run, std::size_t candidate);

}  // namespace quarvel::cli
