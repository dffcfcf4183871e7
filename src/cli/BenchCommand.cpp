// quarvel-cli bench: the window's Benchmark of each selected entry, one
// after another, sorted by total as the window sorts its report.
#include <CLI/CLI.hpp>

#include <chrono>
#include <memory>
#include <optional>

#include "cli/CliContext.h"
#include "cli/CliErrors.h"
#include "cli/CumulativeFiles.h"
#include "cli/ExitCodes.h"
#include "cli/ExternalCandidates.h"
#include "cli/OutputFormat.h"
#include "cli/Progress.h"
#include "cli/RepeatedBench.h"
#include "cli/Selection.h"
#include "harness/BenchmarkRunner.h"
#include "harness/HarnessEnvironment.h"
#include "harness/ReportSort.h"
#include "stats/ShuffledOrder.h"

namespace quarvel::cli {
namespace {

struct TBenchOptions {
  TSelectionOptions selection;
  TOutputOptions output;
  TProgressOptions progress;
  bool cumulative = false;
  TExternalOptions external;
  unsigned repetitions = 1;
  std::optional<uint64_t> seed;
  TBenchClock clock = TBenchClock::bcThread;
};

struct TBenchResult {
  nlohmann::ordered_json index;  // the place in the table; null for a loaded candidate
  std::string name;
  char alignmentDigit;
  TBenchmarkScores scores;
  std::string note;              // why the entry failed or was skipped
};

// The results in the order of the window's report after Benchmark All:
// the report lines sorted by the harness's own sort.
std::vector<TBenchResult> InReportOrder(std::vector<TBenchResult> results) {
  std::vector<std::string> lines;
  for (const TBenchResult& result : results) lines.push_back(result.scores.reportLine);
  SortReportLines(lines, SystemEnvironment().DecimalSeparator());
  std::vector<TBenchResult> sorted;
  std::vector<bool> taken(results.size(), false);
  for (const std::string& line : lines) {
    std::size_t match = 0;
    while (taken[match] || results[match].scores.reportLine != line) ++match;
    taken[match] = true;
    sorted.push_back(std::move(results[match]));
  }
  return sorted;
}

nlohmann::ordered_json Score(const TBenchmarkScores& scores, double value) {
  return scores.failed ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(value);
}

// One loaded candidate of a repeated run: each visit runs in a fresh child
// process (TimeInChild), which the --timeout bounds.
TRepeatedEntry LoadedRepeatedEntry(const external::TExternalCandidate& candidate, const external::TProbe& probe,
                                   std::chrono::milliseconds timeout, const TPrecisionPasses& passes) {
  TRepeatedEntry entry;
  entry.name = candidate.name;
  entry.alignmentDigit = probe.alignmentDigit;
  if (!probe.skipReason.empty()) entry.skipReason = probe.skipReason;
  entry.timeOnce = [candidate, timeout, passes](bool) {
    external::TExternalTiming timing = external::TimeInChild(candidate, passes, timeout);
    if (!timing.skipReason.empty()) return TPrecisionTiming{true, "skipped: " + timing.skipReason, {}, {}};
    return timing.timing;
  };
  return entry;
}

// Repeated precise timings in shuffled order, summarised per entry.
int RunRepeated(const TSelection& selection, const TExternalRun& externals, const TBenchOptions& options) {
  if (options.cumulative)
    throw UsageError("--cumulative takes the single run's scores only; leave out --repetitions");
  TRepeatedBenchOptions repeated;
  repeated.repetitions = options.repetitions;
  repeated.clock = options.clock;
  repeated.seed = options.seed ? *options.seed : stats::FreshSeed();
  std::vector<TRepeatedEntry> entries;
  for (std::size_t i = 0; i < selection.entries.size(); ++i)
    entries.push_back(BuiltInRepeatedEntry(selection.entries[i], selection.indices[i], repeated.passes));
  for (std::size_t i = 0; i < externals.candidates.size(); ++i)
    entries.push_back(
        LoadedRepeatedEntry(externals.candidates[i], externals.probes[i], externals.timeout, repeated.passes));
  const TWatchedRun run = RunPinnedAndWatched([&] {
    TProgress progress(options.progress, "timing");
    RunRepetitions(entries, repeated.repetitions, repeated.seed, progress);
  });
  TResultTable table = RepeatedResultTable(entries, repeated);
  AddNoiseWarnings(table, run);
  DeliverResults(table, options.output);
  for (const TRepeatedEntry& entry : entries)
    if (entry.failure) return EXIT_VALIDATION_FAILED;
  return EXIT_ALL_PASSED;
}

int RunBench(const TCliContext& context, const TBenchOptions& options) {
  const TSelection selection = SelectBuiltIns(context.table, options.selection, options.external);
  if (options.cumulative && !options.external.candidates.empty())
    throw UsageError("--cumulative keeps runs of the built-in table only: leave out --candidate");
  if (options.cumulative && !selection.wholeTable)
    throw UsageError("--cumulative needs the whole table: the cumulative file holds complete runs only");
  // The files the results go to are checked before the run, not after it.
  CheckOutputFile(options.output);
  if (options.cumulative) CheckCumulativeFile(TCumulativeKind::Benchmark);
  // Every candidate library is loaded once before anything runs.
  const TExternalRun externals = PrepareExternalCandidates(options.external, context.table);
  if (options.repetitions > 1) return RunRepeated(selection, externals, options);

  // The loaded candidates' child processes inherit the pin.
  std::vector<TBenchResult> results;
  std::vector<external::TExternalBenchmark> externalResults;
  const TWatchedRun run = RunPinnedAndWatched([&] {
    {
      TProgress progress(options.progress, "benchmarking entry");
      for (std::size_t i = 0; i < selection.entries.size(); ++i) {
        const TCandidateUnderTest& entry = selection.entries[i];
        progress.Show(i, selection.entries.size(), entry.name);
        TBenchmarkScores scores = BenchmarkCandidate(entry);
        std::string note = scores.failureReason;
        results.push_back(
            {selection.indices[i], entry.name, AlignmentDigit(entry.function), std::move(scores), std::move(note)});
      }
    }
    externalResults = BenchmarkExternals(externals, options.progress);
  });
  // Loaded candidates are sorted in with the others; one that declined to
  // run has no scores for the sort and is listed last.
  std::vector<TBenchResult> skipped;
  for (std::size_t i = 0; i < externalResults.size(); ++i) {
    const external::TExternalBenchmark& result = externalResults[i];
    TBenchResult row{nullptr, externals.candidates[i].name, result.alignmentDigit, result.scores,
                     result.failureReason.empty() ? result.scores.failureReason : result.failureReason};
    if (!result.skipReason.empty()) {
      row.note = "skipped: " + result.skipReason;
      skipped.push_back(std::move(row));
    } else {
      results.push_back(std::move(row));
    }
  }
  results = InReportOrder(std::move(results));
  for (TBenchResult& row : skipped) results.push_back(std::move(row));

  TResultTable table;
  table.kind = "benchmark";
  table.columns = {
      {"/index", "index", "index", true},     {"/name", "name", "name"},
      {"/alignment_digit", "alignment_digit", "digit"},
      {"/score1", "score1", "SubBench1", true}, {"/score2", "score2", "SubBench2", true},
      {"/total", "total", "total", true},     {"/failed", "failed", "failed"},
      {"/note", "note", ""},
  };
  std::size_t failed = 0;
  std::vector<std::string> reportLines;
  for (const TBenchResult& result : results) {
    nlohmann::ordered_json row;
    const bool scored = result.scores.reportLine.size() > 0;
    row["index"] = result.index;
    row["name"] = result.name;
    row["alignment_digit"] = std::string(1, result.alignmentDigit);
    row["score1"] = scored ? Score(result.scores, result.scores.score1) : nullptr;
    row["score2"] = scored ? Score(result.scores, result.scores.score2) : nullptr;
    row["total"] = scored ? Score(result.scores, result.scores.total) : nullptr;
    row["failed"] = result.scores.failed;
    row["note"] = result.note.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(result.note);
    row["report_line"] = scored ? nlohmann::ordered_json(result.scores.reportLine) : nlohmann::ordered_json(nullptr);
    table.AddRow(std::move(row), result.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{result.note});
    if (result.scores.failed) ++failed;
    if (scored) reportLines.push_back(result.scores.reportLine);
  }
  table.summary.push_back("lower is faster; a failed entry (a fault or error) scores 9999 in the report");
  AddNoiseWarnings(table, run);
  DeliverResultsAndBlock(table, options.output, options.cumulative, TCumulativeKind::Benchmark, reportLines);
  return failed == 0 ? EXIT_ALL_PASSED : EXIT_VALIDATION_FAILED;
}

}  // namespace

void AddBenchCommand(CLI::App& app, TCliContext& context) {
  auto options = std::make_shared<TBenchOptions>();
  CLI::App* command = app.add_subcommand(
      "bench", "The two sub-benchmarks of each entry (three runs each, the fastest counts): SubBench1, SubBench2 "
               "and their total, lower is faster, sorted by total as the window sorts. Entries are benchmarked "
               "one after another on one thread, never in parallel: they would disturb each other's timings. "
               "The thread stays on one processor for the whole run, and what else the machine did (busy "
               "processors, hypervisor steal, load, frequency governor, a debug build) is warned about on "
               "standard error and in the JSON context. Exit code 1 when an entry faults");
  AddSelectionOptions(*command, options->selection);
  AddOutputOptions(*command, options->output);
  AddProgressOptions(*command, options->progress);
  AddCumulativeOption(*command, options->cumulative, "benchmark");
  AddExternalCandidateOptions(*command, options->external);
  command
      ->add_option("--repetitions", options->repetitions,
                   "Time every entry N times (default 1: the scores above). With N > 1 each repetition runs one "
                   "timed run of both workloads per entry, in a fresh shuffled order, after one unrecorded "
                   "warm-up run; per entry the median, minimum and maximum nanoseconds per call, the median "
                   "absolute deviation, a 95% interval of the median and a rank group (entries whose intervals "
                   "overlap share a rank). A --candidate is timed in a fresh process at each repetition, after "
                   "a warm-up run of its own there; --timeout bounds each of those processes")
      ->check(CLI::Range(1u, 100000u))
      ->type_name("N");
  command
      ->add_option("--seed", options->seed,
                   "Seed of the shuffled orders (printed with the results; default: a fresh one)")
      ->type_name("SEED");
  command
      ->add_option_function<std::string>(
          "--clock",
          [options](const std::string& name) {
            options->clock = name == "wall" ? TBenchClock::bcWall : TBenchClock::bcThread;
          },
          "The clock that ranks a repeated run: thread (default: the benchmark thread's processor time, which "
          "leaves out time the system gave its processor to other work) or wall (the window's counter); the "
          "JSON holds both")
      ->check(CLI::IsMember({"thread", "wall"}))
      ->type_name("CLOCK");
  command->callback(
      [&context, options] { context.action = [&context, options] { return RunBench(context, *options); }; });
}

}  // namespace quarvel::cli
