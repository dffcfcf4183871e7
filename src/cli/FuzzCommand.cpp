// quarvel-cli fuzz: each selected entry checked against the reference on
// generated cases, with every check on every call, and the first failing
// case shrunk; --replay runs saved cases again.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

#include "candidates/CandidateTable.h"
#include "cli/CliContext.h"
#include "cli/CliErrors.h"
#include "cli/ExitCodes.h"
#include "cli/ExternalCandidates.h"
#include "cli/FuzzCaseJson.h"
#include "cli/OptionCompanions.h"
#include "cli/OptionValues.h"
#include "cli/OutputFormat.h"
#include "cli/ProgramText.h"
#include "cli/Progress.h"
#include "cli/Selection.h"
#include "cli/VerdictTable.h"
#include "external/IsolatedFuzz.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzReplay.h"
#include "fuzz/FuzzRun.h"
#include "harness/ValidationEngine.h"
#include "platform/ByteText.h"
#include "platform/FileContents.h"

namespace quarvel::cli {
namespace {


// What the command line gave to one fuzz command. AddFuzzCommand hands out references to these
// fields, which parsing fills in; RunFuzz reads them afterwards.
struct TFuzzCommandOptions {
  TSelectionOptions selection;
  TOutputOptions output;
  TProgressOptions progress;
  TExternalOptions external;
  // Optional, so that "not given" stays apart from a value. At most one of seconds and cases is
  // set, and with neither the default number of cases applies.
  std::optional<double> seconds;
  std::optional<uint64_t> cases;
  std::optional<uint64_t> seed;
  // 0 stands for "not given"; RunFuzz then takes the default number of jobs.
  unsigned jobs = 0;
  // When this is not empty, RunFuzz replays the file's cases and generates none.
  std::string replay;
};

// One entry's line of the results.
struct TFuzzResult {
  std::optional<std::size_t> index;  // the place in the table; empty for a loaded candidate
  std::string name;
  char alignmentDigit = '0';
  std::string skipReason;
  fuzz::TFuzzOutcome outcome;
  // The command that finds the failure again; empty when there is none.
  std::string replayCommand = {};
};

using results::TSavedCase;

std::string PlacementText(const fuzz::TStringPlacement& placement) {
  std::string text = fuzz::FormName(placement.form);
  if (placement.form == fuzz::TStringForm::Null) return text;
  text += std::string(", ") + fuzz::EdgeName(placement.edge) + ", residue " + std::to_string(placement.residue);
  if (placement.form == fuzz::TStringForm::Counted) text += ", terminator 0x" + platform::HexBytes(std::string(1, static_cast<char>(placement.terminator)));
  if (placement.refCount != -1) text += ", reference count " + std::to_string(placement.refCount);
  return text;
}

// A word as a POSIX shell reads it back: as it is when it holds only
// characters the shell leaves alone, else in single quotes.
std::string ShellWord(const std::string& word) {
  // An empty word counts as not plain, since unquoted it would vanish from the command line; it
  // comes out as ''.
  const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789_./:+-=,@%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so the text is closed, an escaped quote
  // added and the text opened again: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The shortest text that reads back as value ("30", "0.5").
std::string ShortestNumber(double value) {
  char text[32];
  // to_chars writes no terminating zero, so end.ptr gives the length. The shortest form of a
  // double takes at most 24 characters, so 32 are enough.
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

// The run that checks cases 0 to the failing one of the seed, which finds
// and shrinks the same case whatever --jobs is: what (an entry's name, or
// --candidate and its file) and the time-out when it is not the default.
std::string ReplayCommand(const std::vector<std::string>& what, uint64_t seed, const fuzz::TFuzzFailure& failure) {
  std::string command = PROGRAM_NAME + std::string(" fuzz");
  for (const std::string& word : what) command += " " + ShellWord(word);
  // Case numbers start at 0, so the count is one more: a failure at case 41 gives --cases 42,
  // whose last case is the failing one. The count is used even when the run was limited by --time,
  // since a deadline would not reach the same case reliably.
  return command + " --seed " + std::to_string(seed) + " --cases " + std::to_string(failure.caseNumber + 1);
}

// "a near-miss of the last start, its first byte changed, text of 1025-2048 bytes";
// a case whose pattern was not copied from its text says its kind.
std::string LabelText(const fuzz::TCaseLabel& label) {
  const std::string place = fuzz::PlantPlaceName(label.place);
  // The first test that holds decides: no place means the pattern was not planted, a place with
  // nothing changed is a full match, and a place with a changed byte is a near-miss.
  std::string text = label.place == fuzz::TPlantPlace::None ? std::string("a ") + fuzz::CaseKindName(label.kind) + " case"
                     : label.changed == fuzz::TPlantPlace::None
                         ? "a match planted at the " + place + " start"
                         : "a near-miss of the " + place + " start, its " + fuzz::PlantPlaceName(label.changed) +
                               " byte changed";
  return text + ", text of " + fuzz::ClassName(fuzz::TextClasses()[label.textClass]) + " bytes";
}

// Builds the lines under a failed entry in a fixed order: the reason, both strings, the numbers of
// the call, the placement, and where the case came from.
std::vector<std::string> FailureNotes(const fuzz::TFuzzFailure& failure, uint64_t seed) {
  const fuzz::TFuzzCase& c = failure.fuzzCase;
  // A call that gave no result, so that returned is empty, shows as "none".
  const auto result = [](const std::optional<int32_t>& value) { return value ? std::to_string(*value) : "none"; };
  std::vector<std::string> notes;
  const fuzz::TCheckKind kind = failure.failure.kind;
  // The reason of a wrong result or a plain fault names its check already.
  notes.push_back(kind == fuzz::TCheckKind::WrongResult || kind == fuzz::TCheckKind::Fault
                      ? failure.failure.reason
                      : std::string(fuzz::CheckKindName(kind)) + ": " + failure.failure.reason);
  notes.push_back("pattern: " + PrintableBytes(c.pattern));
  notes.push_back("text:    " + PrintableBytes(c.text));
  notes.push_back("offset " + std::to_string(c.Offset) + ", expected " + std::to_string(failure.failure.expected) +
                  ", returned " + result(failure.failure.returned));
  // With one pointer for both strings there is one placement to tell, and the text's is the one
  // shown.
  if (c.samePointer)
    notes.push_back("one pointer for both strings: " + PlacementText(c.textPlacement));
  else
    notes.push_back("pattern " + PlacementText(c.patternPlacement) + "; text " + PlacementText(c.textPlacement));
  const std::string generated = "case " + std::to_string(failure.caseNumber) + " of seed " + std::to_string(seed);
  const std::string label = failure.label ? LabelText(*failure.label) : std::string();
  // No tries means the case stands as it was generated, so its lengths need no mention; otherwise
  // the lengths before shrinking are given, for example "lengths 12 and 1500) in 30 tries".
  if (failure.shrinkAttempts == 0)
    notes.push_back(generated + (label.empty() ? "" : " (" + label + ")") + ", as generated");
  else
    notes.push_back("shrunk from " + generated + " (" + (label.empty() ? "" : label + "; ") + "lengths " +
                    std::to_string(failure.generatedPatternLength) + " and " +
                    std::to_string(failure.generatedTextLength) + ") in " + std::to_string(failure.shrinkAttempts) +
                    " tries");
  return notes;
}

// "cases by kind: planted: 3, near_miss: 2, ..."
std::string CountsLine(std::string line, const results::TKeyed<uint64_t>& counts) {
  for (std::size_t i = 0; i < counts.items.size(); ++i)
    line += (i == 0 ? " " : ", ") + counts.items[i].first + ": " + std::to_string(counts.items[i].second);
  return line;
}

double CasesPerSecond(const fuzz::TFuzzOutcome& outcome) {
  // A time of 0 gives a rate of 0 rather than a division by zero. 10 cases in 4 s are 2.5 per
  // second and show as 3.
  return outcome.seconds > 0 ? std::round(static_cast<double>(outcome.cases) / outcome.seconds) : 0;
}

// A result as a line of the table: its verdict, the call it failed on.
struct TFuzzRow : TVerdictEntry {
  explicit TFuzzRow(const TFuzzResult& fuzzed) : result(&fuzzed) {
    index = fuzzed.index;
    name = fuzzed.name;
    alignmentDigit = fuzzed.alignmentDigit;
    skipReason = fuzzed.skipReason;
    const std::optional<fuzz::TFuzzFailure>& found = fuzzed.outcome.failure;
    // A skipped entry does not count as failed, even if a failure is present.
    failed = skipReason.empty() && found;
    if (found)
      failure = TFailingCall{found->failure.reason, found->fuzzCase.Offset, found->failure.expected,
                             found->failure.returned, found->fuzzCase.pattern, found->fuzzCase.text};
  }
  const TFuzzResult* result;
};

// Builds the table in one pass over the results: each gives a row, a JSON object and, if it
// failed, its notes, while the totals for the summary add up alongside. Fuzzing and replaying both
// end here.
TResultTable ResultTable(const std::vector<TFuzzResult>& results, uint64_t seed, unsigned jobs) {
  using TRow = TFuzzRow;
  std::vector<TColumn<TRow>> columns = VerdictColumns<TRow>();
  columns.push_back({"cases", "cases", [](const TRow& r) -> TCell { return r.result->outcome.cases; }, true});
  columns.push_back(
      {"cases_per_second", "cases/s", [](const TRow& r) -> TCell { return CasesPerSecond(r.result->outcome); }, true});
  columns.push_back({"check", "", [](const TRow& r) {
                       const auto& found = r.result->outcome.failure;
                       return found ? TCell(std::string(fuzz::CheckKindName(found->failure.kind))) : TCell();
                     }});
  for (TColumn<TRow>& column : FailingCallColumns<TRow>()) columns.push_back(std::move(column));
  TTableBuilder<TRow> builder(results::TDocumentKind::Fuzz, std::move(columns));
  // A reference into the builder, so the rows added later and the summary lines end up in the same
  // table.
  TResultTable& table = builder.Table();
  results::AddToContext(table.context, results::TFuzzContext{seed, jobs});
  TVerdictCount count;
  fuzz::TCaseCounts counts;
  uint64_t cases = 0;
  double seconds = 0;
  for (const TFuzzResult& result : results) {
    const TFuzzRow row(result);
    const auto& failure = result.outcome.failure;
    results::TFuzzEntry entry{result.index,
                              result.name,
                              std::string(1, result.alignmentDigit),
                              VerdictText(row),
                              result.outcome.cases,
                              result.outcome.seconds,
                              CasesPerSecond(result.outcome),
                              TextClassCounts(result.outcome.counts.textClasses),
                              CaseKindCounts(result.outcome.counts.kinds),
                              std::nullopt,
                              std::nullopt};
    if (failure) entry.failure = FuzzFailureFields(*failure, seed);
    if (!result.replayCommand.empty()) entry.replayCommand = result.replayCommand;
    builder.AddRow(row, results::ObjectJson(entry), failure ? FailureNotes(*failure, seed) : std::vector<std::string>{});
    count.Add(row);
    counts.Add(result.outcome.counts);
    cases += result.outcome.cases;
    // Seconds are summed over the entries, so the rate is total cases over total time: 1,000,000
    // cases in 2 s and as many in 3 s give 400,000 per second, not the mean of the two rates.
    seconds += result.outcome.seconds;
  }
  table.summary.push_back(count.Summary());
  char throughput[160];
  std::snprintf(throughput, sizeof throughput, "%llu cases in %.2f s: %.0f cases per second on %u jobs; seed %llu",
                static_cast<unsigned long long>(cases), seconds, seconds > 0 ? static_cast<double>(cases) / seconds : 0.0,
                jobs, static_cast<unsigned long long>(seed));
  table.summary.push_back(throughput);
  table.summary.push_back(CountsLine("cases by text length:", TextClassCounts(counts.textClasses)));
  table.summary.push_back(CountsLine("cases by kind:", CaseKindCounts(counts.kinds)));
  // Last, so that the command to copy is at the end of what was printed.
  for (const TFuzzResult& result : results)
    if (!result.replayCommand.empty()) table.summary.push_back("replay: " + result.replayCommand);
  // table is a reference, so without std::move the return would copy the whole table; the builder
  // is done with by then.
  return std::move(table);
}

// The cases a file holds: a fuzz result's failures, each with its entry's
// name, one failure object alone, or a coverage-guided fuzzer's input.
std::vector<TSavedCase> ReadSavedCases(const std::string& path) {
  std::string bytes;
  try {
    bytes = platform::ReadFileContents(path);
  } catch (const std::exception& error) {
    throw SystemError(error.what());
  }
  // Anything that does not begin as a JSON object is an input a
  // coverage-guided fuzzer saved (scripts/coverage-fuzzer.sh), read as
  // that fuzzer reads it.
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  // Leading white space is passed over just to find the first real character; the decoder gets the
  // bytes untouched. An empty or blank file also goes to the decoder.
  if (first == std::string::npos || bytes[first] != '{') {
    TSavedCase c;
    // No entry name is filled in, so RunReplay asks for a SELECTION or a --candidate to run this
    // case on.
    c.fuzzCase = fuzz::DecodeFuzzInput(bytes);
    return {c};
  }
  try {
    return results::ReadSavedCases(path, bytes);
  } catch (const results::TDocumentError& error) {
    throw UsageError(error.what());
  }
}

fuzz::TCaseToReplay ToReplay(const TSavedCase& saved) { return {saved.fuzzCase, saved.caseNumber}; }

// Runs the saved cases on the loaded candidates and the selected entries when either is given, or
// else on the entries the cases name. The results keep an empty replayCommand, so no replay line
// is printed.
int RunReplay(const TCliContext& context, const TFuzzCommandOptions& options) {
  const std::vector<TSavedCase> saved = ReadSavedCases(options.replay);
  const TExternalRun externals = PrepareExternalCandidates(options.external, context.table);
  const bool chosen = !options.selection.patterns.empty() || options.selection.all;
  std::vector<fuzz::TCaseToReplay> all;
  for (const TSavedCase& c : saved) all.push_back(ToReplay(c));
  std::vector<TFuzzResult> results;
  if (!externals.candidates.empty()) {
    // Every saved case on every loaded candidate, each in a child of its own.
    for (const external::TExternalCandidate& candidate : externals.candidates) {
      // Entry 0 of the table is the reference that answers are compared with, here and in the
      // other calls.
      external::TExternalFuzz replayed =
          external::ReplayInChild(candidate, CandidateEntry(0).function, all, externals.timeout);
      results.push_back({std::nullopt, candidate.name, replayed.alignmentDigit, replayed.skipReason,
                         std::move(replayed.outcome)});
    }
  }
  if (chosen) {
    // Every saved case on every selected entry.
    const TSelection selection = SelectEntries(context.table, options.selection);
    for (std::size_t i = 0; i < selection.entries.size(); ++i) {
      const TCandidateUnderTest& entry = selection.entries[i];
      results.push_back({selection.indices[i], entry.name, AlignmentDigit(entry.function), {},
                         fuzz::ReplayCases(entry.function, CandidateEntry(0).function, all)});
    }
  } else if (externals.candidates.empty()) {
    // Each case on the entry it was found on.
    for (const TSavedCase& c : saved) {
      if (c.name.empty()) throw UsageError("the saved case names no entry: give the entries to run it on");
      TSelectionOptions byName;
      byName.patterns = {c.name};
      TSelection selection;
      try {
        // The name is looked up by the same matching as a SELECTION. The UsageError is replaced,
        // since the user typed no name and needs to hear that it came from the file.
        selection = SelectEntries(context.table, byName);
      } catch (const UsageError&) {
        throw UsageError("the saved case was found on \"" + c.name +
                         "\", which is no built-in entry: give the entries to run it on");
      }
      const TCandidateUnderTest& entry = selection.entries.front();
      // One result per case, so an entry named by two saved cases appears in two rows.
      results.push_back({selection.indices.front(), entry.name, AlignmentDigit(entry.function), {},
                         fuzz::ReplayCases(entry.function, CandidateEntry(0).function, {ToReplay(c)})});
    }
  }
  // The table shows one seed, the first case's, even if the file's cases come from several. Jobs
  // are given as 1, as the replay calls take no number of jobs.
  const uint64_t seed = saved.front().seed;
  TResultTable table = ResultTable(results, seed, 1);
  AddIsolation(table, externals);
  DeliverResults(table, options.output);
  for (const TFuzzResult& result : results)
    if (result.outcome.failure) return EXIT_VALIDATION_FAILED;
  return EXIT_ALL_PASSED;
}

int RunFuzz(const TCliContext& context, const TFuzzCommandOptions& options) {
  // Checked first, so that trouble with the output file shows before a long run and not after it.
  CheckOutputFile(options.output);
  if (!options.replay.empty()) return RunReplay(context, options);
  const TSelection selection = SelectBuiltIns(context.table, options.selection, options.external);
  // Every candidate library is loaded once before anything runs.
  const TExternalRun externals = PrepareExternalCandidates(options.external, context.table);
  // random_device gives an unsigned int, so a random seed fits in 32 bits, while the field holds
  // 64.
  const uint64_t seed = options.seed ? *options.seed : std::random_device{}();
  const unsigned jobs = options.jobs == 0 ? DefaultValidationJobs() : options.jobs;

  fuzz::TFuzzOptions fuzzOptions;
  fuzzOptions.seed = seed;
  fuzzOptions.jobs = jobs;
  // Called again for each entry, since a deadline counts from the moment it is made: --time 10
  // with three entries allows each its own 10 seconds, about 30 in all. The steady clock keeps a
  // change of the system time from moving the deadline.
  const auto limitsFromNow = [&] {
    fuzz::TSweepLimits limits;
    if (options.seconds)
      limits.deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(*options.seconds));
    else
      limits.cases = options.cases.value_or(fuzz::DEFAULT_FUZZ_CASES);
    return limits;
  };

  TProgress progress(options.progress, "fuzzing entry");
  const std::size_t total = selection.entries.size() + externals.candidates.size();
  std::vector<TFuzzResult> results;
  for (std::size_t i = 0; i < selection.entries.size(); ++i) {
    const TCandidateUnderTest& entry = selection.entries[i];
    fuzzOptions.limits = limitsFromNow();
    // The callback refers to this pass's i and entry, so each pass sets a new one before fuzzing
    // starts; the old one must not be called after its pass.
    fuzzOptions.progress = [&](uint64_t checked) {
      progress.Show(i, total, entry.name + ", " + std::to_string(checked) + " cases");
    };
    progress.Show(i, total, entry.name);
    results.push_back({selection.indices[i], entry.name, AlignmentDigit(entry.function), {},
                       fuzz::FuzzCandidate(entry.function, CandidateEntry(0).function, fuzzOptions)});
    if (results.back().outcome.failure)
      results.back().replayCommand = ReplayCommand({entry.name}, seed, *results.back().outcome.failure);
  }
  for (std::size_t i = 0; i < externals.candidates.size(); ++i) {
    const external::TExternalCandidate& candidate = externals.candidates[i];
    fuzzOptions.limits = limitsFromNow();
    // Candidates are numbered on after the entries: with 5 entries and 2 candidates, the second
    // candidate is passed as index 6 of 7.
    fuzzOptions.progress = [&](uint64_t checked) {
      progress.Show(selection.entries.size() + i, total,
                    candidate.name + ", " + std::to_string(checked) + " cases");
    };
    progress.Show(selection.entries.size() + i, total, candidate.name);
    external::TExternalFuzz fuzzed =
        external::FuzzInChild(candidate, CandidateEntry(0).function, fuzzOptions, externals.timeout);
    results.push_back({std::nullopt, candidate.name, fuzzed.alignmentDigit, fuzzed.skipReason, std::move(fuzzed.outcome)});
    const std::optional<fuzz::TFuzzFailure>& failure = results.back().outcome.failure;
    // Only a failure that carries its generated case's label gets a command.
    if (failure && failure->label) {
      // This is the argument as the user typed it, not the candidate's name, so the options and
      // the prepared candidates must keep the same order.
      std::vector<std::string> what{"--candidate", options.external.candidates[i]};
      // Compared with a default-made TExternalOptions, so the defaults stand in one place; a value
      // left at its default stays out of the command. Half a second gives --timeout 0.5.
      if (options.external.timeoutSeconds != TExternalOptions{}.timeoutSeconds)
        what.insert(what.end(), {"--timeout", ShortestNumber(options.external.timeoutSeconds)});
      if (options.external.candidateMemory != TExternalOptions{}.candidateMemory)
        what.insert(what.end(), {"--candidate-memory", std::to_string(options.external.candidateMemory)});
      results.back().replayCommand = ReplayCommand(what, seed, *failure);
    }
  }
  progress.Finish();
  TResultTable table = ResultTable(results, seed, jobs);
  AddIsolation(table, externals);
  DeliverResults(table, options.output);
  for (const TFuzzResult& result : results)
    if (result.outcome.failure) return EXIT_VALIDATION_FAILED;
  return EXIT_ALL_PASSED;
}

}  // namespace

void AddFuzzCommand(CLI::App& app, TCliContext& context) {
  // Shared, because CLI11 keeps references to these fields and the callbacks run after this
  // function has returned; the callback and the action each hold a copy of the pointer. context is
  // held by reference and has to outlive both.
  auto options = std::make_shared<TFuzzCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "fuzz", "Checks each entry against the reference on generated cases (every alignment at a page end, "
              "near-misses, terminators that are not zero, huge offsets), with the result, reads, writes and "
              "registers checked on every call; the first failing case is shrunk. Exit code 1 when an entry fails");
  AddSelectionOptions(*command, options->selection);
  AddOutputOptions(*command, options->output, {results::TDocumentKind::Fuzz});
  AddProgressOptions(*command, options->progress);
  CLI::Option* time =
      AddValueOption(*command, "--time", FuzzTimeValue(), options->seconds, "Seconds of cases for each entry");
  // excludes makes CLI11 refuse --time and --cases together; without it RunFuzz would quietly go
  // by the seconds.
  AddValueOption(*command, "--cases", CaseCountValue(), options->cases, "Cases for each entry (default 1000000)")
      ->excludes(time);
  AddValueOption(*command, "--seed", SeedValue(), options->seed,
                 "The seed of the cases (default: a random one, shown with the results); the same seed and "
                 "--cases check the same cases whatever --jobs is");
  AddValueOption(*command, "-j,--jobs", JobsValue(), options->jobs,
                 "Worker threads, each with pages of its own (default: the processors this program may run on)");
  AddExternalCandidateOptions(*command, options->external);
  command->add_option("--replay", options->replay,
                      "Runs the failing cases of a saved fuzz result (--format json), one failure object, or an "
                      "input the coverage-guided fuzzer saved, again: on the entries it names, or on SELECTION and "
                      "each --candidate")
      ->type_name("FILE");
  // Parsing just stores the action, and nothing is fuzzed until context.action is called. The
  // check on --replay sits in the callback because the options have their values only once they
  // are parsed.
  command->callback([&context, options, command] {
    for (const char* option : {"--time", "--cases", "--seed", "--jobs"})
      RefuseMeaningless(*command, option, options->replay.empty(), "with --replay: the saved cases run as they are");
    context.action = [&context, options] { return RunFuzz(context, *options); };
  });
}

}  // namespace quarvel::cli
