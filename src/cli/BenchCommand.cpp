// quarvel-cli bench: the window's Benchmark of each selected entry, one
// after another, sorted by total as the window sorts its report.
#include <CLI/CLI.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "cli/CliContext.h"
#include "cli/CliErrors.h"
#include "cli/CumulativeFiles.h"
#include "cli/ExitCodes.h"
#include "cli/ExternalCandidates.h"
#include "cli/OptionCompanions.h"
#include "cli/OptionValues.h"
#include "cli/OutputFormat.h"
#include "cli/Progress.h"
#include "cli/FreshProcessRounds.h"
#include "cli/RepeatedBench.h"
#include "cli/Selection.h"
#include "cli/SweepBench.h"
#include "engine/BaselineChoice.h"
#include "engine/EngineErrors.h"
#include "harness/BenchmarkRunner.h"
#include "harness/HarnessEnvironment.h"
#include "harness/ReportSort.h"
#include "platform/CoreSharing.h"
#include "platform/StackPlacement.h"
#include "stats/ShuffledOrder.h"

namespace quarvel::cli {
namespace {

// --max-time when --precision names none.
constexpr double DEFAULT_MAX_SECONDS = 300;
// The fewest rounds whose interval of the median reaches 95 %.
constexpr unsigned MIN_PRECISION_ROUNDS = 6;
// Rounds of a block, each block in a fresh process: the intervals come from
// the spread of the block medians, so more blocks tell it better, and each
// block's process warms every entry up once (about half a round).
constexpr unsigned ROUNDS_PER_BLOCK = 2;

// Holds the parsed command line of one bench invocation. The option callbacks fill it while the
// arguments are parsed and the deferred action reads it afterwards, so an empty optional means the
// option was not given and its default is chosen at the point of use.
struct TBenchOptions {
  TSelectionOptions selection;
  TOutputOptions output;
  TProgressOptions progress;
  bool cumulative = false;
  TExternalOptions external;
  unsigned repetitions = 1;
  std::optional<uint64_t> seed;
  engine::TBenchClock clock = engine::TBenchClock::Thread;
  std::optional<std::string> baseline;  // an entry's or a loaded candidate's name; default: the reference, entry 0
  // A value here selects the paired rounds even when repetitions is still 1.
  std::optional<double> precision;
  std::optional<double> maxSeconds;
  TSweepCommandOptions sweep;
  // Tells an explicit --repetitions 1 from the default 1. The sweep needs the difference: the
  // first means one timed batch per cell, the second means SWEEP_REPETITIONS.
  bool repetitionsGiven = false;
};

// One row of the single run, for a built-in entry or a loaded candidate. An empty
// scores.reportLine marks a row without scores: such a row is kept out of the sort, shows empty
// score cells and adds nothing to the report lines.
struct TBenchResult {
  std::optional<std::size_t> index;  // the place in the table; empty for a loaded candidate
  std::string name;
  char alignmentDigit;
  TBenchmarkScores scores;
  std::string note;              // why the entry failed or was skipped
  std::optional<TCodeIdentity> code;  // a loaded candidate's library and symbol
};

// The results in the order of the window's report after Benchmark All:
// the report lines sorted by the harness's own sort.
std::vector<TBenchResult> InReportOrder(std::vector<TBenchResult> results) {
  // The harness sorts plain text lines, so the lines are copied out, sorted, and then matched back
  // to the results they came from.
  std::vector<std::string> lines;
  for (const TBenchResult& result : results) lines.push_back(result.scores.reportLine);
  SortReportLines(lines, SystemEnvironment().DecimalSeparator());
  std::vector<TBenchResult> sorted;
  // Two results may have identical report lines. Marking the used ones pairs every sorted line
  // with a different result, and equal lines keep their original relative order.
  std::vector<bool> taken(results.size(), false);
  for (const std::string& line : lines) {
    // Searches from the start for the first unused result with this line. With lines B, A, B
    // sorted to A, B, B the picks are 1, 0, 2. The loop has no bounds test: it ends because the
    // sorted lines are the results' own lines in another order. The taken test comes first, so a
    // result that was already moved from is not compared.
    std::size_t match = 0;
    while (taken[match] || results[match].scores.reportLine != line) ++match;
    taken[match] = true;
    sorted.push_back(std::move(results[match]));
  }
  return sorted;
}

// A score of an entry that has scores; none for one that failed or was not
// scored.
std::optional<double> Score(const TBenchResult& result, double TBenchmarkScores::*score) {
  // A failed entry can still have a report line, so both conditions are needed: its cells stay
  // empty although its line takes part in the sort. The member pointer lets one function serve
  // score1, score2 and total.
  const bool scored = !result.scores.reportLine.empty();
  return scored && !result.scores.failed ? std::optional(result.scores.*score) : std::nullopt;
}

// The baseline --baseline names; a name that is neither an entry nor a
// loaded candidate is a usage error.
engine::TBaselineChoice ChooseBaseline(const std::vector<TCandidateUnderTest>& table, const TExternalRun& externals,
                                       const std::optional<std::string>& name) {
  // Collected in the order of externals.candidates, because the candidate index in the returned
  // choice is later used to subscript that vector.
  std::vector<std::string> loadedNames;
  for (const external::TExternalCandidate& candidate : externals.candidates) loadedNames.push_back(candidate.name);
  std::optional<engine::TBaselineChoice> choice;
  try {
    choice = engine::ChooseBaseline(table, loadedNames, name);
  } catch (const engine::TEngineError& error) {
    throw UsageError(error.what());
  }
  // Dereferencing name here relies on the engine finding a choice whenever no name was given, so
  // an empty choice implies that the user named something.
  if (!choice) throw UsageError("--baseline " + *name + ": neither an entry of the table nor a --candidate has that name");
  return std::move(*choice);
}

// Paired rounds against the baseline, summarised per entry. The engine's
// errors are usage errors here: each names what to give instead.
int RunRepeated(const TCliContext& context, const TSelection& selection, const TExternalRun& externals,
                const TBenchOptions& options) {
  if (options.cumulative)
    throw UsageError("--cumulative takes the single run's scores only; leave out --repetitions");
  // The choice holds either builtIn, a pointer into the table, or candidate, an index into
  // externals.candidates. The code below tests builtIn and dereferences candidate when it is null.
  const engine::TBaselineChoice baseline = ChooseBaseline(context.table, externals, options.baseline);
  // The round count follows --repetitions when that is above 1, even if it is below the precision
  // minimum: 4 gives 4 rounds, while --precision with 1 repetition gives 6.
  TRepeatedBenchOptions repeated;
  // With --precision alone: enough rounds for a 95 % interval.
  repeated.plan.rounds = options.repetitions > 1 ? options.repetitions : MIN_PRECISION_ROUNDS;
  // One entry named as the reference, or the reference made of them all.
  repeated.reference = options.baseline ? engine::TReference::Baseline : engine::TReference::AllEntries;
  // The reference is kept twice and both copies must agree: the rounds receive only the plan,
  // while the result table is built from the whole of repeated.
  repeated.plan.reference = repeated.reference;
  repeated.plan.clock = options.clock;
  // The seed is settled once, before the plan is handed to the fresh-process rounds, the paired
  // rounds and the result table, so all of them see the same number, including one drawn here.
  repeated.plan.seed = options.seed ? *options.seed : stats::FreshSeed();
  repeated.plan.precision = options.precision;
  repeated.plan.maxSeconds = options.maxSeconds.value_or(DEFAULT_MAX_SECONDS);
  repeated.baselineName = baseline.name;
  repeated.baselineLoaded = baseline.candidate.has_value();
  // Must be set before the entries are built, since every entry constructor below takes these
  // passes. The plan's sweep count is copied from the same object so that the two cannot differ.
  repeated.passes = engine::PairedPasses();
  repeated.plan.sweeps = repeated.passes.sweeps;
  repeated.plan.roundsPerBlock = ROUNDS_PER_BLOCK;
  // A built-in baseline is timed in this process and in each loaded
  // candidate's child; a loaded one only in children, each entry's visit in
  // a child of its own.
  const external::TPairedFunction baselineFunction =
      baseline.builtIn ? external::TPairedFunction(baseline.builtIn->function)
                       : external::TPairedFunction(externals.candidates[*baseline.candidate]);
  // One check for the whole run, which learns what a core of its own looks like.
  platform::TCoreSharingCheck core;
  // The order is the selected built-in entries, then the loaded candidates, then the baseline
  // timed against itself. Two selected entries and one candidate therefore give four elements, the
  // last being the self entry.
  std::vector<engine::TRepeatedEntry> entries;
  for (std::size_t i = 0; i < selection.entries.size(); ++i) {
    // selection.indices runs parallel to selection.entries and gives the entry's place in the full
    // table, which differs from i when only part of the table is selected.
    entries.push_back(engine::BuiltInRepeatedEntry(selection.entries[i], selection.indices[i], repeated.passes));
    // A loaded baseline is not timed in this process, so the entry's bracketed timing is replaced
    // by one that runs the entry and the baseline together in a child, under the external timeout.
    if (!baseline.builtIn)
      entries.back().timeBracketed = engine::BracketedInChild(selection.entries[i].function, baselineFunction,
                                                              externals.timeout, repeated.passes);
  }
  // candidates and probes are parallel vectors: the same i must address both, and CodeIdentityOf
  // takes that index too.
  for (std::size_t i = 0; i < externals.candidates.size(); ++i) {
    entries.push_back(engine::LoadedRepeatedEntry(externals.candidates[i], externals.probes[i], externals.timeout,
                                                  baselineFunction, repeated.passes, CodeIdentityOf(externals, i)));
    // An empty optional compares unequal to every index, so with a built-in baseline the loop
    // always continues here and the usability check below is skipped.
    if (baseline.candidate != i) continue;
    // A loaded baseline that declined to run here or answers wrongly cannot
    // be timed against: the run stops before its rounds.
    if (const std::optional<std::string> why = engine::BaselineUnusable(entries.back()))
      throw UsageError("--baseline " + baseline.name + " " + *why + ": name another");
  }
  // The baseline compared with itself would ideally give a ratio of 1; how far it strays shows the
  // noise floor of the run.
  entries.push_back(baseline.builtIn ? engine::BaselineSelfEntry(*baseline.builtIn, repeated.passes)
                                     : engine::LoadedBaselineSelfEntry(externals.candidates[*baseline.candidate],
                                                                       externals.timeout, repeated.passes));
  // Times the baseline for the built-in entries timed in this process.
  const engine::TTimeVisit timeBaseline =
      baseline.builtIn ? engine::BuiltInRepeatedEntry(*baseline.builtIn, 0, repeated.passes).timeVisit
                       : engine::TTimeVisit();
  // Blocks in fresh processes of this program when every entry is timed
  // here (a loaded candidate's visits are in children of their own).
  const engine::TRoundsInFreshProcess freshProcess =
      context.process == TOwnProcess::StartsAnew && baseline.builtIn && externals.candidates.empty()
          ? FreshProcessRounds(static_cast<std::size_t>(baseline.builtIn - context.table.data()), repeated.plan)
          : engine::TRoundsInFreshProcess();
  // Declared outside the lambdas because the innermost one fills it and the result table reads it
  // after the pinned run has ended.
  engine::TRoundsDone done;
  const engine::TWatchedRun run = engine::RunPinnedAndWatched([&] {
    TProgress progress(options.progress, "timing");
    // Taken after the entries are prepared, so the elapsed time given to the rounds, which
    // --max-time limits, leaves out loading and checking the candidates.
    const auto start = std::chrono::steady_clock::now();
    platform::CallAtFixedStackOffset([&] {
      try {
        done = engine::RunPairedRounds(
            entries, timeBaseline, repeated.plan,
            [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); },
            [&progress](std::size_t visited, std::size_t total, const std::string& current) {
              progress.Show(visited, total, current);
            },
            [&core] { return core.Shared(); }, freshProcess);
      } catch (const engine::TBaselineFailure& failure) {
        // Every entry is timed next to the baseline, so its failure ends the whole run, unlike the
        // failure of an ordinary entry, which is recorded in that entry and reported through the
        // exit code.
        throw UsageError(std::string(failure.what()) + ": name another with --baseline");
      }
    });
    progress.Finish();
  });
  TResultTable table = RepeatedResultTable(entries, repeated, done, run);
  // Warnings and isolation notes become part of the table, so they have to be added before it is
  // delivered.
  AddNoiseWarnings(table, run, options.output);
  AddIsolation(table, externals);
  DeliverResults(table, options.output);
  // Looked at only after delivery, so the results are written even when an entry failed; one
  // failure is enough to change the exit code.
  for (const engine::TRepeatedEntry& entry : entries)
    if (entry.failure) return EXIT_VALIDATION_FAILED;
  return EXIT_ALL_PASSED;
}

// Validates the options, loads the external candidates and then takes one of three paths: the
// sweep, the paired rounds, or the single run whose scores are sorted like the window's report.
// The checks of format, selection and result files come before the loading and timing, so an
// unusable combination is refused before time is spent on it.
int RunBench(const TCliContext& context, const TBenchOptions& options) {
  // A sweep of peers alone times no built-in entry, as --candidate alone does.
  const bool peersAlone = options.sweep.sweep && !options.sweep.peers.empty() && options.selection.patterns.empty() &&
                          !options.selection.all;
  CheckFormatWrites(options.output, options.sweep.sweep ? results::TDocumentKind::Sweep : results::TDocumentKind::Benchmark,
                    options.sweep.sweep ? "bench --sweep" : "bench");
  // A sweep of peers alone gets an empty selection directly instead of going through
  // SelectBuiltIns, so no built-in entry joins it.
  const TSelection selection =
      peersAlone ? TSelection{} : SelectBuiltIns(context.table, options.selection, options.external);
  // Comes after the selection because it needs to know whether the whole table was selected.
  CheckResultFiles(options.output, options.cumulative, TCumulativeKind::Benchmark, selection.wholeTable,
                   !options.external.candidates.empty());
  // Every candidate library is loaded once before anything runs.
  const TExternalRun externals = PrepareExternalCandidates(options.external, context.table);
  // Tested before the repetitions, because --sweep gives --repetitions another meaning: with both,
  // 5 means five timed batches per cell, not five paired rounds.
  if (options.sweep.sweep) {
    if (options.cumulative) throw UsageError("--cumulative keeps the two sub-benchmarks only; leave out --sweep");
    if (options.baseline || options.precision)
      throw UsageError("--baseline and --precision pair rounds of the sub-benchmarks; leave them out with --sweep");
    return RunSweepBench(selection, externals, options.sweep,
                         options.repetitionsGiven ? options.repetitions : SWEEP_REPETITIONS,
                         options.seed ? *options.seed : stats::FreshSeed(), options.output, options.progress);
  }
  // --precision alone is enough to leave the single run, although repetitions is then still 1.
  if (options.repetitions > 1 || options.precision) return RunRepeated(context, selection, externals, options);

  // The loaded candidates' child processes inherit the pin.
  std::vector<TBenchResult> results;
  // Filled inside the pinned run and read after it. Element i belongs to externals.candidates[i],
  // which the loop below relies on for the name and the code identity.
  std::vector<external::TExternalBenchmark> externalResults;
  const engine::TWatchedRun run = engine::RunPinnedAndWatched([&] {
    {
      // The enclosing block ends this progress display before BenchmarkExternals starts with the
      // same progress options.
      TProgress progress(options.progress, "benchmarking entry");
      for (std::size_t i = 0; i < selection.entries.size(); ++i) {
        const TCandidateUnderTest& entry = selection.entries[i];
        progress.Show(i, selection.entries.size(), entry.name);
        TBenchmarkScores scores = BenchmarkCandidate(entry);
        // Copied before scores is moved into the row; reading the reason inside the initializer
        // list after that move would read a moved-from string.
        std::string note = scores.failureReason;
        results.push_back(
            {selection.indices[i], entry.name, AlignmentDigit(entry.function), std::move(scores), std::move(note), {}});
      }
    }
    externalResults = BenchmarkExternals(externals, options.progress);
  });
  // Loaded candidates are sorted in with the others; one that declined to
  // run or answered wrongly has no scores for the sort and is listed last.
  std::vector<TBenchResult> skipped;
  for (std::size_t i = 0; i < externalResults.size(); ++i) {
    const external::TExternalBenchmark& result = externalResults[i];
    // The note prefers the failure reason of the external run itself and falls back to the one
    // recorded with the scores.
    TBenchResult row{std::nullopt, externals.candidates[i].name, result.alignmentDigit, result.scores,
                     result.failureReason.empty() ? result.scores.failureReason : result.failureReason,
                     CodeIdentityOf(externals, i)};
    // A skip reason is tested first and replaces whatever note the row was given, so a candidate
    // that declined is listed as skipped, not as failed.
    if (!result.skipReason.empty()) {
      row.note = "skipped: " + result.skipReason;
      skipped.push_back(std::move(row));
    } else if (result.scores.reportLine.empty()) {
      skipped.push_back(std::move(row));
    } else {
      // A candidate with a report line is sorted in even if it failed, as a built-in entry would
      // be.
      results.push_back(std::move(row));
    }
  }
  // Sorting has to precede the appending of the skipped rows: they have no report line to be
  // ordered by. They follow in the order in which the candidates were given.
  results = InReportOrder(std::move(results));
  for (TBenchResult& row : skipped) results.push_back(std::move(row));

  using TRow = TBenchResult;
  // The columns read from the same TBenchResult that AddRow receives below. Missing values become
  // empty cells: the index of a loaded candidate, the scores of a failed or unscored row, and an
  // empty note.
  TTableBuilder<TRow> table(
      results::TDocumentKind::Benchmark,
      {
          {"index", "index", [](const TRow& r) { return OptionalCell(r.index); }, true},
          {"name", "name", [](const TRow& r) -> TCell { return r.name; }},
          {"alignment_digit", "digit", [](const TRow& r) -> TCell { return std::string(1, r.alignmentDigit); }},
          {"score1", "SubBench1", [](const TRow& r) { return OptionalCell(Score(r, &TBenchmarkScores::score1)); }, true},
          {"score2", "SubBench2", [](const TRow& r) { return OptionalCell(Score(r, &TBenchmarkScores::score2)); }, true},
          {"total", "total", [](const TRow& r) { return OptionalCell(Score(r, &TBenchmarkScores::total)); }, true},
          {"failed", "failed", [](const TRow& r) -> TCell { return r.scores.failed; }},
          {"note", "", [](const TRow& r) { return r.note.empty() ? TCell() : TCell(r.note); }},
      });
  std::size_t failed = 0;
  // Gathered from the sorted results, so the lines keep the report's order; rows without scores
  // contribute none.
  std::vector<std::string> reportLines;
  for (const TBenchResult& result : results) {
    const bool scored = !result.scores.reportLine.empty();
    // The JSON form of the row. Empty text is turned into an absent value here, so a consumer can
    // tell a missing note or report line from one that is present.
    results::TSingleBenchEntry row{result.index,
                                   result.name,
                                   std::string(1, result.alignmentDigit),
                                   Score(result, &TBenchmarkScores::score1),
                                   Score(result, &TBenchmarkScores::score2),
                                   Score(result, &TBenchmarkScores::total),
                                   result.scores.failed,
                                   result.note.empty() ? std::nullopt : std::optional(result.note),
                                   scored ? std::optional(result.scores.reportLine) : std::nullopt,
                                   CodeFields(result.code)};
    table.AddRow(result, results::ObjectJson(row),
                 result.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{result.note});
    // The exit code depends on this flag alone: a row that merely carries a note, such as a
    // skipped candidate, does not count by virtue of that note.
    if (result.scores.failed) ++failed;
    if (scored) reportLines.push_back(result.scores.reportLine);
  }
  // Explains a difference the user can see: the report line of a failed entry carries 9999, while
  // its score cells in this table are empty.
  table.Table().summary.push_back("lower is faster; a failed entry (a fault or error) scores 9999 in the report");
  AddNoiseWarnings(table.Table(), run, options.output);
  AddIsolation(table.Table(), externals);
  DeliverResultsAndBlock(table.Table(), options.output, options.cumulative, TCumulativeKind::Benchmark, reportLines);
  return failed == 0 ? EXIT_ALL_PASSED : EXIT_VALIDATION_FAILED;
}

}  // namespace

// Registers the subcommand and its options without running anything. Parsing fills the shared
// options, the command's callback then refuses options that have no effect in the chosen mode, and
// finally stores the run in context.action for the caller to start. The context is captured by
// reference, so it must outlive both the parsing and that action.
void AddBenchCommand(CLI::App& app, TCliContext& context) {
  // Shared ownership is needed because the options are bound to fields of this object and used
  // after this function returns. The lambdas capture copies of the pointer and so keep the object
  // alive.
  auto options = std::make_shared<TBenchOptions>();
  CLI::App* command = app.add_subcommand(
      "bench", "The two sub-benchmarks of each entry (three runs each, the fastest counts): SubBench1, SubBench2 "
               "and their total, lower is faster, sorted by total as the window sorts. Entries are benchmarked "
               "one after another on one thread, never in parallel: they would disturb each other's timings. "
               "The thread stays on one processor for the whole run, and what else the machine did (busy "
               "processors, hypervisor steal, load, frequency governor, a debug build) is warned about in the "
               "results and on standard error, once on a terminal that shows both. Exit code 1 when an entry "
               "faults");
  AddSelectionOptions(*command, options->selection);
  // Both document kinds are registered because --sweep is not known yet; RunBench checks the
  // format again for the kind actually produced.
  AddOutputOptions(*command, options->output, {results::TDocumentKind::Benchmark, results::TDocumentKind::Sweep});
  AddProgressOptions(*command, options->progress);
  AddCumulativeOption(*command, options->cumulative, "benchmark");
  AddExternalCandidateOptions(*command, options->external);
  AddSweepOptions(*command, options->sweep);
  // Uses a callback instead of binding the field directly, so that giving the option also sets
  // repetitionsGiven.
  AddValueOption(*command, "--repetitions", RepetitionsValue(),
                 [options](uint64_t n) {
                   options->repetitions = static_cast<unsigned>(n);
                   options->repetitionsGiven = true;
                 },
                 "Time every entry in N rounds (default 1: the scores above). With N > 1 each round visits "
                 "every entry in ten sweeps, each in a fresh shuffled order, and times it between two "
                 "timings of the baseline (each of 10 slices of a thousandth of the window's passes, the "
                 "round's figure the tenth percentile of its 100, after one unrecorded warm-up run), and "
                 "the baseline against itself; per entry the median ratio to the baseline with its 95% "
                 "interval, the median, "
                 "minimum and maximum nanoseconds per call, the median absolute deviation, a 95% interval "
                 "of the median and a rank from paired comparisons; the noise floor of the run. A "
                 "--candidate is timed in a fresh process at each round, after a warm-up run of its own "
                 "there; --timeout bounds each of those processes. With --precision: the least number of "
                 "rounds. With --sweep: the timed batches per cell (default 3)");
  // Stored as plain text and resolved in ChooseBaseline, since the names of loaded candidates are
  // known only once their libraries have been prepared. The help text tests for an empty table
  // first because front() on an empty vector is undefined.
  command
      ->add_option("--baseline", options->baseline,
                   "The entry every other is timed next to in each round and compared with (default: the "
                   "reference, " + (context.table.empty() ? std::string("entry 0") : context.table.front().name) +
                       "): an entry of the table or a --candidate by the name the results give it. Next to a "
                       "loaded baseline every entry is timed in a process of its own at each visit")
      ->type_name("ENTRY");
  AddValueOption(*command, "--precision", PrecisionValue(), options->precision,
                 "Add rounds until the 95% interval of every entry's ratio to the baseline lies within this "
                 "fraction of its median (0.01: plus or minus 1%), or --max-time runs out; the results name "
                 "the entries that did not get there. The first rounds are --repetitions, or as many as the "
                 "ranks need to tell two entries apart");
  AddValueOption(*command, "--max-time", MaxTimeValue(), options->maxSeconds,
                 "With --precision: no round starts that would end later than this many seconds after the "
                 "first (default 300)");
  AddValueOption(*command, "--seed", SeedValue(), options->seed,
                 "Seed of the shuffled orders (printed with the results; default: a fresh one); needs "
                 "--repetitions above 1, --precision or --sweep");
  command
      ->add_option_function<std::string>(
          "--clock",
          [options](const std::string& name) {
            // Anything other than "wall" would become Thread; the IsMember check below is what
            // turns other names into an error.
            options->clock = name == "wall" ? engine::TBenchClock::Wall : engine::TBenchClock::Thread;
          },
          "The clock that ranks a repeated run: thread (default: the benchmark thread's processor time, which "
          "leaves out time the system gave its processor to other work) or wall (the window's counter); the "
          "JSON holds both. Needs --repetitions above 1")
      ->check(CLI::IsMember({"thread", "wall"}))
      ->type_name("CLOCK");
  command->callback([&context, options, command] {
    const TBenchOptions& given = *options;
    // The same condition by which RunBench chooses the paired rounds. The two must stay in step,
    // or an option could be accepted here and then ignored by the run.
    const bool repeated = given.repetitions > 1 || given.precision;
    RefuseMeaningless(*command, "--seed", repeated || given.sweep.sweep,
                      "without --repetitions above 1, --precision or --sweep");
    RefuseMeaningless(*command, "--clock", repeated, "without --repetitions above 1 or --precision");
    // Lets --baseline through with --sweep although the sweep does not support it: RunBench then
    // refuses the pair with a message that explains why.
    RefuseMeaningless(*command, "--baseline", repeated || given.sweep.sweep,
                      "without --repetitions above 1 or --precision");
    // Having --repetitions is not enough here: the time limit belongs to the adding of rounds that
    // --precision asks for.
    RefuseMeaningless(*command, "--max-time", given.precision.has_value(), "without --precision");
    RefuseMeaninglessSweepOptions(*command, given.sweep);
    // The stored action holds its own copy of the options pointer, so the options stay valid until
    // it has run.
    context.action = [&context, options] { return RunBench(context, *options); };
  });
}

}  // namespace quarvel::cli
