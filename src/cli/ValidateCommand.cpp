// quarvel-cli validate: the validation battery on the selected entries.
#include <CLI/CLI.hpp>

#include <memory>

#include "cli/CliContext.h"
#include "cli/CliErrors.h"
#include "cli/CumulativeFiles.h"
#include "cli/ExitCodes.h"
#include "cli/ExternalCandidates.h"
#include "cli/OptionValues.h"
#include "cli/OutputFormat.h"
#include "cli/Progress.h"
#include "cli/Selection.h"
#include "cli/VerdictTable.h"
#include "harness/ValidationEngine.h"
#include "platform/ByteText.h"
#include "results/ValidationDocument.h"

namespace quarvel::cli {
namespace {

// Filled by the parse and read only when the stored action runs, so one object has to live across
// both steps.
struct TValidateOptions {
  TSelectionOptions selection;
  TOutputOptions output;
  TProgressOptions progress;
  // 0 means not given; Validate then asks DefaultValidationJobs for the number.
  unsigned jobs = 0;
  bool cumulative = false;
  TExternalOptions external;
};

// Pattern and text may hold any byte, so both are stored twice: as UTF-8 for reading, where byte
// 0xE9 becomes "é", and as hex, which keeps the exact bytes. The values fill the fields by
// position.
results::TValidationFailure FailureFields(const TValidationFailure& failure) {
  return {failure.test,
          failure.reason,
          failure.offset,
          failure.expected,
          failure.returned,
          platform::Latin1ToUtf8(failure.pattern),
          platform::HexBytes(failure.pattern),
          platform::Latin1ToUtf8(failure.text),
          platform::HexBytes(failure.text),
          platform::Latin1ToUtf8(failure.message)};
}

// Writes a missing result as a word, so that it cannot be taken for a returned number.
std::string ResultText(const std::optional<int32_t>& value) { return value ? std::to_string(*value) : "none"; }

// What the window's error message carries, for a person: the test, the
// input and both results.
std::vector<std::string> FailureNotes(const TValidationFailure& failure) {
  // Gives one note when the failure has no message, otherwise four: the reason, the pattern, the
  // text and the line with the offset and both results.
  std::vector<std::string> notes;
  // For test 15 a reason ending in " in test 15" stays as it is, and any other becomes "test 15: "
  // and the reason. The leading " in " and the number must both match, so test 5 is not mistaken
  // for test 15.
  const std::string test = "test " + std::to_string(failure.test);
  // "timed out in test 15" names its test already.
  notes.push_back(failure.reason.ends_with(" in " + test) ? failure.reason : test + ": " + failure.reason);
  if (failure.message.empty()) return notes;
  notes.push_back("pattern: " + PrintableBytes(failure.pattern));
  notes.push_back("text:    " + PrintableBytes(failure.text));
  notes.push_back("offset " + std::to_string(failure.offset) + ", expected " + ResultText(failure.expected) +
                  ", returned " + ResultText(failure.returned));
  return notes;
}

// An entry's line of the results: its verdict, the call it failed on.
struct TValidateRow : TVerdictEntry {
  // Keeps a pointer to result, which must therefore outlive the row; RunValidate builds rows from
  // outcomes held in vectors that last until it returns. A skipped entry does not count as failed,
  // even though its outcome has not passed.
  TValidateRow(std::optional<std::size_t> place, const TValidationOutcome& result, const std::string& skipped)
      : outcome(&result) {
    index = place;
    name = result.name;
    alignmentDigit = result.alignmentDigit;
    skipReason = skipped;
    failed = skipped.empty() && !result.passed;
    if (const std::optional<TValidationFailure>& f = result.failure)
      failure = TFailingCall{f->reason, f->offset, f->expected, f->returned, f->pattern, f->text};
  }
  const TValidationOutcome* outcome;
};

// Uses the engine's workers only when there is more than one job and more than one entry; a single
// entry gains nothing from them. Outcomes are expected in the order of the entries, since the
// caller pairs them with selection.indices by position.
std::vector<TValidationOutcome> Validate(const TSelection& selection, const TValidateOptions& options) {
  TProgress progress(options.progress, "validating entry");
  const std::vector<TCandidateUnderTest>& entries = selection.entries;
  const unsigned jobs = options.jobs == 0 ? DefaultValidationJobs() : options.jobs;
  if (jobs > 1 && entries.size() > 1) {
    TValidationEngineOptions engine;
    engine.jobs = jobs;
    engine.progress = [&](std::size_t done, std::size_t total) {
      // The last report has done equal to total, where entries[done] would lie past the end, so
      // the name is left empty.
      progress.Show(done, total, done < total ? entries[done].name : std::string());
    };
    progress.Show(0, entries.size(), entries.front().name);
    return ValidateCandidates(entries, engine);
  }
  // One at a time on this thread, so the progress can name the running test.
  std::vector<TValidationOutcome> outcomes;
  // The entries share one chain of random states: the first starts from 0 and each later one from
  // the state its predecessor ended with. An entry's test inputs thus depend on those before it,
  // and the loop's order matters.
  uint32_t state = 0;
  for (const TCandidateUnderTest& entry : entries) {
    const std::size_t done = outcomes.size();
    outcomes.push_back(ValidateCandidateFrom(entry, state, [&](int test) {
      progress.Show(done, entries.size(), ValidationTestProgress(entry.name, test));
    }));
    state = outcomes.back().endRandomState;
  }
  return outcomes;
}

int RunValidate(const TCliContext& context, const TValidateOptions& options) {
  const TSelection selection = SelectBuiltIns(context.table, options.selection, options.external);
  CheckResultFiles(options.output, options.cumulative, TCumulativeKind::Validation, selection.wholeTable,
                   !options.external.candidates.empty());
  // Every candidate library is loaded once before anything runs.
  const TExternalRun externals = PrepareExternalCandidates(options.external, context.table);

  const std::vector<TValidationOutcome> outcomes = Validate(selection, options);
  // Carries the chain on into the loaded candidates, from the last built-in's end state. Without
  // built-ins it starts from 0, as Validate does.
  const std::vector<external::TExternalValidation> externalOutcomes = ValidateExternals(
      externals, outcomes.empty() ? 0 : outcomes.back().endRandomState, options.progress);

  using TRow = TValidateRow;
  std::vector<TColumn<TRow>> columns = VerdictColumns<TRow>();
  // Has a CSV name but an empty heading. Its place between the verdict and the failing call sets
  // the column order.
  columns.push_back({"failed_test", "", [](const TRow& r) {
                       return r.outcome->failure ? TCell(r.outcome->failure->test) : TCell();
                     }});
  for (TColumn<TRow>& column : FailingCallColumns<TRow>()) columns.push_back(std::move(column));
  TTableBuilder<TRow> table(results::TDocumentKind::Validation, std::move(columns));
  TVerdictCount count;
  std::vector<std::string> reportLines;
  // Takes built-in and external outcomes alike, so the table, the JSON entries, the count and the
  // report lines stay in the same order and get one item per outcome.
  const auto addOutcome = [&](std::optional<std::size_t> index, const TValidationOutcome& outcome,
                              const std::string& skipReason) {
    const TValidateRow row(index, outcome, skipReason);
    results::TValidationEntry entry{index, outcome.name, std::string(1, outcome.alignmentDigit), VerdictText(row), std::nullopt,
                                    outcome.reportLine};
    if (outcome.failure) entry.failure = FailureFields(*outcome.failure);
    table.AddRow(row, results::ObjectJson(entry), outcome.failure ? FailureNotes(*outcome.failure) : std::vector<std::string>{});
    count.Add(row);
    reportLines.push_back(outcome.reportLine);
  };
  for (std::size_t i = 0; i < outcomes.size(); ++i) addOutcome(selection.indices[i], outcomes[i], {});
  for (const external::TExternalValidation& validation : externalOutcomes)
    addOutcome(std::nullopt, validation.outcome, validation.skipReason);
  // Summed up only after both loops, when the count includes the external candidates.
  table.Table().summary.push_back(count.Summary());
  AddIsolation(table.Table(), externals);
  DeliverResultsAndBlock(table.Table(), options.output, options.cumulative, TCumulativeKind::Validation,
                         reportLines);
  return count.Failed() == 0 ? EXIT_ALL_PASSED : EXIT_VALIDATION_FAILED;
}

}  // namespace

void AddValidateCommand(CLI::App& app, TCliContext& context) {
  // Shared because this function returns before the parse fills the options. The callback and the
  // action each hold a copy of the pointer, which keeps them alive until the run.
  auto options = std::make_shared<TValidateOptions>();
  CLI::App* command = app.add_subcommand(
      "validate", "The validation battery: Passed or Failed per entry, and for a failure the test number and "
                  "the failing input (pattern, text, offset, expected and returned result). Exit code 1 when "
                  "an entry fails");
  AddSelectionOptions(*command, options->selection);
  AddOutputOptions(*command, options->output, {results::TDocumentKind::Validation});
  AddProgressOptions(*command, options->progress);
  AddValueOption(*command, "-j,--jobs", JobsValue(), options->jobs,
                 "Entries validated at once on worker threads (default: the processors this program may "
                 "run on; 1: one after another). The results equal the one-by-one run's. Benchmarks never "
                 "run in parallel: they would disturb each other's timings");
  AddCumulativeOption(*command, options->cumulative, "validation");
  AddExternalCandidateOptions(*command, options->external);
  // The parse only stores the action; RunParsed calls it afterwards. That lets --parse-only end
  // without validating anything, and lets errors of the run be caught apart from parse errors.
  // context is captured by reference and must outlive the app's use.
  command->callback(
      [&context, options] { context.action = [&context, options] { return RunValidate(context, *options); }; });
}

}  // namespace quarvel::cli
