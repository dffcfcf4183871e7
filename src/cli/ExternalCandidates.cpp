/*
 * Turns the --candidate options into loaded, probed libraries and runs these one after another
 * through the functions of the external namespace. PrepareExternalCandidates comes first: the
 * TExternalRun it returns holds lists that share one index, and the later functions rely on that.
 * Validation passes a random state from one candidate to the next, while benchmarking carries
 * nothing over between them. Trouble with a library file ends as an exception, whereas a candidate
 * that does badly in its run is recorded in its result.
 */
#include "cli/ExternalCandidates.h"

#include <CLI/CLI.hpp>

#include <cmath>

#include "cli/CliErrors.h"
#include "cli/OptionValues.h"
#include "external/LibraryImage.h"
#include "external/Namespaces.h"
#include "results/IsolationContext.h"
#include "results/MachineContext.h"
#include "external/LoadError.h"

namespace quarvel::cli {

void AddExternalCandidateOptions(CLI::App& command, TExternalOptions& options) {
  // CLI11 lets a vector option take several values in a row; allow_extra_args(false) limits each
  // --candidate to one, so a SELECTION that follows is not swallowed as another file.
  command
      .add_option("--candidate", options.candidates,
                  "A candidate of your own: a shared library and the function in it (default PosEx), see "
                  "quarvel/posex.h. May be given several times. Each runs in a process of its own after the "
                  "selected entries; given without SELECTION or --all, only these candidates run")
      ->type_name("FILE.so[:SYMBOL]")
      ->allow_extra_args(false);
  // default_str only sets the text shown in the help; the value used comes from TExternalOptions,
  // so the two have to change together.
  AddValueOption(command, "--timeout", TimeoutValue(), options.timeoutSeconds,
                 "Seconds each --candidate may take before it is stopped and counted as Failed")
      ->default_str("60");
  AddValueOption(command, "--candidate-memory", CandidateMemoryValue(), options.candidateMemory,
                 "Memory each --candidate's process may allocate, what it inherits from this program included; "
                 "one that runs out fails, its reason saying so")
      ->default_str("16G");
}

TSelection SelectBuiltIns(const std::vector<TCandidateUnderTest>& table, const TSelectionOptions& selection,
                          const TExternalOptions& external) {
  if (!external.candidates.empty() && selection.patterns.empty() && !selection.all) return {};
  return SelectEntries(table, selection);
}

TExternalRun PrepareExternalCandidates(const TExternalOptions& options, const std::vector<TCandidateUnderTest>& table) {
  TExternalRun run;
  // Rounded up, so a tiny positive time-out does not become 0 ms: 0.0004 s is 0.4 ms and gives 1
  // ms.
  run.timeout = std::chrono::milliseconds(static_cast<long long>(std::ceil(options.timeoutSeconds * 1000)));
  // Set before the loop below, since ProbeCandidate runs the candidate in a child and is not
  // handed the limit.
  external::SetMemoryLimit(options.candidateMemory);
  std::vector<external::TCandidateLibrary> sources;
  for (const std::string& argument : options.candidates) sources.push_back(external::ParseCandidateArgument(argument));
  std::vector<std::string> builtInNames;
  for (const TCandidateUnderTest& entry : table) builtInNames.push_back(entry.name);
  run.candidates = external::NameCandidates(sources, builtInNames);
  // By reference, because the image read here has to stay in run.candidates for the later runs.
  // Each pass adds one probe and one library, so index i means the same candidate in all three
  // lists.
  for (external::TExternalCandidate& candidate : run.candidates) {
    // Read once: every child loads this copy, and its hash names what ran.
    try {
      candidate.source.image = external::TLibraryImage::Read(candidate.source.path);
      run.probes.push_back(external::ProbeCandidate(candidate.source, run.timeout));
    } catch (const external::TLoadError& error) {
      if (external::IsUsageError(error.Kind())) throw UsageError(error.what());
      throw SystemError(error.what());
    }
    run.libraries.push_back(external::IdentifyLibrary(candidate.source.path, candidate.source.image->Sha256()));
  }
  return run;
}

std::vector<external::TExternalValidation> ValidateExternals(const TExternalRun& run, uint32_t startRandomState,
                                                             const TProgressOptions& progressOptions) {
  TProgress progress(progressOptions, "validating candidate");
  std::vector<external::TExternalValidation> validations;
  uint32_t state = startRandomState;
  for (const external::TExternalCandidate& candidate : run.candidates) {
    // Taken before the push_back, so the progress line counts finished candidates while this one
    // runs.
    const std::size_t done = validations.size();
    progress.Show(done, run.candidates.size(), candidate.name);
    validations.push_back(external::ValidateInChild(candidate, state, run.timeout, [&](int test) {
      progress.Show(done, run.candidates.size(), ValidationTestProgress(candidate.name, test));
    }));
    // The next candidate starts from the state this one ended with, so reordering the candidates
    // changes the state that later ones start from.
    state = validations.back().outcome.endRandomState;
  }
  return validations;
}

std::vector<external::TExternalBenchmark> BenchmarkExternals(const TExternalRun& run,
                                                             const TProgressOptions& progressOptions) {
  TProgress progress(progressOptions, "benchmarking candidate");
  std::vector<external::TExternalBenchmark> benchmarks;
  for (std::size_t i = 0; i < run.candidates.size(); ++i) {
    const external::TExternalCandidate& candidate = run.candidates[i];
    progress.Show(benchmarks.size(), run.candidates.size(), candidate.name);
    external::TExternalBenchmark benchmark = external::BenchmarkInChild(candidate, run.timeout);
    // A candidate whose run went well is checked for its answers: a wrong
    // one loses its scores. One that failed keeps the reason of its failure.
    const bool scored = benchmark.skipReason.empty() && !benchmark.scores.failed;
    if (std::optional<std::string> wrong = scored ? external::WrongAnswerInChild(candidate, run.timeout) : std::nullopt) {
      benchmark.failureReason = std::move(*wrong);
      // Clearing comes before setting the flag; the other way round the reset would wipe it out.
      benchmark.scores = {};
      benchmark.scores.failed = true;
    }
    benchmarks.push_back(std::move(benchmark));
  }
  return benchmarks;
}

void AddIsolation(TResultTable& table, const TExternalRun& run) {
  if (run.candidates.empty()) return;
  const std::vector<std::string> missing = external::MissingNamespaces();
  // An empty list is recorded too, which tells a run whose processes lacked no namespace from a
  // run without candidates, which returns above and records nothing.
  results::AddToContext(table.context, results::TIsolationContext{{missing}});
  if (missing.empty()) return;
  std::string names;
  for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
  table.summary.push_back("note: this system gave the candidates' processes no namespace of their own for: " + names +
                          " (see the guide to candidate isolation)");
}

TCodeIdentity CodeIdentityOf(const TExternalRun& run, std::size_t candidate) {
  // at() throws std::out_of_range for a number past the last candidate.
  return TCodeIdentity{run.libraries.at(candidate), run.candidates.at(candidate).source.symbol};
}

}  // namespace quarvel::cli
