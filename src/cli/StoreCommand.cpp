// quarvel-cli store import|rank|machines|history|report: the results of many
// machines in one store (a SQLite file or a PostgreSQL server), ranked per
// processor class, their size sweeps beside them.
#include <CLI/CLI.hpp>

#include <cctype>
#include <iostream>
#include <memory>

#include "cli/CliContext.h"
#include "cli/CliErrors.h"
#include "cli/ExitCodes.h"
#include "cli/OutputFormat.h"
#include "cli/ProgramText.h"
#include "platform/FileContents.h"
#include "results/StoreDocuments.h"
#include "store/Ranking.h"
#include "store/ReportPage.h"
#include "store/ResultFileReader.h"
#include "store/StoreText.h"
#include "store/StoreLocation.h"
#include "sysinfo/SystemInfoUnit.h"

namespace quarvel::cli {
namespace {

using nlohmann::ordered_json;

// The part that every store subcommand's options share. Location() settles the default when it is
// called, not when the options are declared, so an empty location goes on meaning "not given"
// until the command runs.
struct TStoreOptions {
  std::string location;  // empty: the default file
  std::string Location() const { return location.empty() ? store::DefaultStoreFile() : location; }
};

struct TImportOptions : TStoreOptions {
  std::string machine;
  std::vector<std::string> files;
};

// The texts set here hold when an option is not given. They have to be among the values
// AddClassOptions accepts, because ClassByOf and FigureKindOf turn them into enumeration values
// without a check of their own.
struct TRankOptions : TStoreOptions {
  std::string by = "processor";
  std::string className;
  std::string figure = "score";
  bool includeFailed = false;
  TOutputOptions output;
};

struct TMachinesOptions : TStoreOptions {
  TOutputOptions output;
};

struct THistoryOptions : TStoreOptions {
  std::string entry;
  std::optional<std::int64_t> machine;  // a machine's id, as "store machines" lists it
  TOutputOptions output;
};

struct TReportOptions : TStoreOptions {
  std::string htmlFile;
  std::string by = "processor";
  std::string figure = "score";
};

// Goes to standard error, which keeps notices and faults out of results that are written to
// standard output.
void ReportStoreError(const std::string& message) { std::cerr << PROGRAM_NAME << ": " << message << '\n'; }

// Imports create the store; every other command only reads it.
store::TResultsStore OpenStore(const TStoreOptions& options, store::TOpenMode mode) {
  try {
    std::unique_ptr<store::IStoreConnection> connection = store::ConnectStore(options.Location(), mode);
    // The notice is set while the connection is still held here, because the next step moves it
    // into the results store. The lambda captures nothing, so it can be called for as long as the
    // connection lives.
    connection->SetWaitNotice([](const std::string& what) { ReportStoreError(what); });
    return store::TResultsStore(std::move(connection), mode);
  } catch (const store::TStoreError& error) {
    // Store errors from connecting and from setting up the results store leave as SystemError, so
    // the callers see one type for a store that can't be opened.
    throw SystemError(error.what());
  }
}

// Only a count of exactly 1 takes the singular: 1 gives "1 run", while 0 gives "0 runs" and 3
// gives "3 runs".
std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Any text but "target" counts as processor. That is enough because the check in AddClassOptions
// admits only the two names; a third grouping needs a case here as well as a name there.
store::TClassBy ClassByOf(const std::string& by) {
  return by == "target" ? store::TClassBy::Target : store::TClassBy::Processor;
}

// Works like ClassByOf: "time" is the one text tested for, and the rest means the score.
store::TFigureKind FigureKindOf(const std::string& figure) {
  return figure == "time" ? store::TFigureKind::TimePerCallNs : store::TFigureKind::Score;
}

// The location goes in through MaskedLocation, as in the other places where this code shows it.
// Use that form, not Location(), for any new output that names the store.
ordered_json StoreContext(const TStoreOptions& options) {
  return results::ObjectJson(
      results::TStoreContext{PROGRAM_NAME, GetFormattedVersion(), store::MaskedLocation(options.Location())});
}

// Imports the files in one call to the store, which asks for each by its index and reports each by
// the same index. The counters are updated in the report callback and summed up in the last line
// printed.
int RunImport(const TImportOptions& options) {
  // The label is checked before the store is opened, since opening with CreateIfMissing could
  // otherwise leave a new store behind for a command that is then refused.
  if (const std::string fault = store::TextFault(options.machine); !fault.empty())
    throw UsageError("--machine " + fault + "; a label is printable UTF-8 text");
  store::TResultsStore results = OpenStore(options, store::TOpenMode::CreateIfMissing);
  const std::string version = GetFormattedVersion();
  int added = 0, known = 0, leftOut = 0, runs = 0;
  try {
    // The first callback reads a file when the store asks for it, and the second receives its
    // outcome. Both capture local variables by reference, which holds because they are used within
    // this call.
    results.ImportFiles(
        options.files.size(), [&](std::size_t i) { return store::ReadResultFile(options.files[i], version); },
        options.machine, [&](std::size_t i, const store::TFileOutcome& file) {
          // A file that was left out is counted and reported here, and the early return keeps it
          // out of both the added and the already stored counts.
          if (!file.leftOut.empty()) {
            ReportStoreError(file.leftOut + " (file left out)");
            ++leftOut;
            return;
          }
          const store::TImportOutcome& outcome = file.outcome;
          std::cout << options.files[i] << ": " << Plural(outcome.addedRuns, "run", "runs") << " added, "
                    << outcome.knownRuns << " already stored\n";
          // Counts files, while the next line counts runs. A file with 2 new runs and 3 known ones
          // adds 1 to added and 2 to runs and leaves known alone; only a file without a new run
          // counts as known.
          ++(outcome.addedRuns > 0 ? added : known);
          runs += outcome.addedRuns;
        });
  } catch (const store::TStoreError& error) {
    throw SystemError(std::string(error.what()) + " (the files named above are stored; nothing of the rest)");
  }
  std::cout << "Imported into " << store::MaskedLocation(options.Location()) << ": "
            << Plural(added, "file", "files") << " added (" << Plural(runs, "run", "runs") << "), " << known
            << " already stored, " << leftOut << " left out\n";
  // A single file left out changes the exit code, even when the others were imported. Files that
  // were already stored do not, so repeating an import still ends as passed.
  return leftOut == 0 ? EXIT_ALL_PASSED : EXIT_FILES_LEFT_OUT;
}

// An entry of a class's ranking.
struct TRankedRow {
  // Both pointers borrow from the rankings computed in RunRank, which must outlive the row. The
  // table builder calls the column functions while the row is being added and keeps only their
  // cells, so a temporary row is enough.
  const std::string* className;
  const store::TRankedEntry* entry;
};

// The values are matched to the fields by position, so their order must follow the declaration of
// TRankedEntryFields. The truth value ahead of the two failure counts is derived: it is true from
// one failed validation on.
results::TRankedEntryFields RankedEntryFields(const store::TRankedEntry& entry) {
  return {entry.name,     entry.rank,     entry.machines,  entry.ratio,
          entry.ratioLow, entry.ratioHigh, entry.runs,     entry.noisyRuns,
          entry.failedValidations > 0, entry.failedValidations, entry.failedBenchmarks};
}

ordered_json RankedEntryJson(const store::TRankedEntry& entry) { return results::ObjectJson(RankedEntryFields(entry)); }

// What a store without figures of the asked kind holds instead.
std::string NoFiguresMessage(store::TResultsStore& results, store::TFigureKind asked, const std::string& className) {
  // Builds the message from up to three parts: the kind asked for, the class if one was given, and
  // a hint for a different kind the store does hold. Asked for scores in a store with only times,
  // it reads "the store holds no total scores of single runs; it holds times per call of repeated
  // runs: rank them with --figure time".
  std::string message = "the store holds no " + std::string(asked == store::TFigureKind::Score
                                                                 ? "total scores of single runs"
                                                                 : "times per call of repeated runs");
  if (!className.empty()) message += " of class \"" + className + "\"";
  for (const store::TFigureKind kind : results.FigureKinds())
    if (kind != asked)
      message += kind == store::TFigureKind::Score ? "; it holds total scores: rank them with --figure score"
                                                   : "; it holds times per call of repeated runs: rank them with "
                                                     "--figure time";
  return message;
}

// Joins the two kinds of failure, with a comma only when both are there. One failed validation and
// two failed benchmarks give "validation FAILED on 1 machine, benchmark FAILED on 2 machines"; no
// failure gives an empty text.
std::string FailedText(const store::TRankedEntry& entry) {
  std::string text;
  if (entry.failedValidations > 0)
    text = "validation FAILED on " + Plural(entry.failedValidations, "machine", "machines");
  if (entry.failedBenchmarks > 0)
    text += (text.empty() ? "" : ", ") + std::string("benchmark FAILED on ") +
            Plural(entry.failedBenchmarks, "machine", "machines");
  return text;
}

// Ranks once and then takes one of three ways out: JSON with the entries nested in their classes,
// a single flat table for the other forms, or the text form with one table per class.
int RunRank(const TRankOptions& options) {
  CheckOutputFile(options.output);
  store::TResultsStore results = OpenStore(options, store::TOpenMode::ReadOnly);
  const store::TFigureKind figure = FigureKindOf(options.figure);
  // The rows below point into this vector, to its class names and entries, so it must stay
  // unchanged until the tables are filled.
  const std::vector<store::TClassRanking> rankings =
      store::RankClasses(results.Machines(), results.Medians(figure), results.Verdicts(), results.FailedBenchmarks(),
                         {ClassByOf(options.by), options.className, options.includeFailed});
  // Only a class asked for by name makes an empty ranking a usage error. Without --class the
  // command goes on: the text form explains the lack, and the other forms deliver a result without
  // entries.
  if (!options.className.empty() && rankings.empty())
    throw UsageError(NoFiguresMessage(results, figure, options.className));

  // JSON does not go through the table builder, because its classes each hold a list of ranked and
  // a list of failed entries, which the flat entries of a result table can't express.
  if (options.output.format == JSON_FORMAT) {
    ordered_json context = StoreContext(options);
    results::AddToContext(context, results::TRankingContext{options.by, store::FigureKindName(figure),
                                                            options.includeFailed});
    std::vector<results::TClassRankingFields> classes;
    for (const store::TClassRanking& ranking : rankings) {
      results::TClassRankingFields& item = classes.emplace_back();
      item.className = ranking.className;
      item.machines = ranking.machineIds.size();
      // An empty leader stays unset in the record instead of being passed on as an empty name.
      if (!ranking.leader.empty()) item.leader = ranking.leader;
      for (const store::TRankedEntry& entry : ranking.entries) item.entries.push_back(RankedEntryFields(entry));
      for (const store::TRankedEntry& entry : ranking.failed) item.failed.push_back(RankedEntryFields(entry));
    }
    DeliverBytes(results::DocumentText(results::TDocumentKind::Ranking, context, results::ValueJson(classes),
                                       results::CLASSES_KEY),
                 options.output.outputFile);
    return EXIT_ALL_PASSED;
  }

  using TRow = TRankedRow;
  // A builder without rows that serves as a pattern: each table below starts as a copy of it, so
  // the columns are defined once. Where the forms differ, a value has two columns, one without a
  // heading for CSV and one without a CSV name for text. The ratio, for instance, is a plain
  // number in CSV and has three decimals in text.
  const TTableBuilder<TRow> columns(
      results::TDocumentKind::Ranking,
      {
          {"class", "", [](const TRow& r) -> TCell { return *r.className; }},
          {"rank", "rank", [](const TRow& r) { return OptionalCell(r.entry->rank); }, true},
          {"name", "name", [](const TRow& r) -> TCell { return r.entry->name; }},
          {"machines", "machines", [](const TRow& r) -> TCell { return r.entry->machines; }, true},
          {"geometric_mean_ratio", "", [](const TRow& r) { return OptionalCell(r.entry->ratio); }},
          {"", "ratio", [](const TRow& r) -> TCell { return r.entry->ratio ? Fixed(*r.entry->ratio, 3) : "-"; }, true},
          {"ratio_low", "", [](const TRow& r) { return OptionalCell(r.entry->ratioLow); }},
          {"ratio_high", "", [](const TRow& r) { return OptionalCell(r.entry->ratioHigh); }},
          {"", "over the machines", [](const TRow& r) -> TCell {
             // Only the low end is tested before both are read, so the two ends must be present or
             // absent together.
             const store::TRankedEntry& e = *r.entry;
             return e.ratioLow ? Fixed(*e.ratioLow, 3) + " - " + Fixed(*e.ratioHigh, 3) : "-";
           }},
          {"runs", "runs", [](const TRow& r) -> TCell { return r.entry->runs; }, true},
          {"noisy_runs", "", [](const TRow& r) -> TCell { return r.entry->noisyRuns; }},
          {"", "noise", [](const TRow& r) -> TCell {
             const int noisy = r.entry->noisyRuns;
             // Zero noisy runs leave the cell empty, so that the rows with noise stand out; CSV
             // has the count itself in noisy_runs.
             return noisy > 0 ? Plural(noisy, "run", "runs") + " under noise" : "";
           }},
          {"failed_validation_machines", "", [](const TRow& r) -> TCell { return r.entry->failedValidations; }},
          {"failed_benchmark_machines", "", [](const TRow& r) -> TCell { return r.entry->failedBenchmarks; }},
          {"", "failed", [](const TRow& r) -> TCell { return FailedText(*r.entry); }},
      });
  // The text form gives each class a table of its own under a heading;
  // every other form one table of all classes, the failed entries after
  // each class's ranked ones.
  TTableBuilder<TRow> all = columns;
  std::string text;
  for (const store::TClassRanking& ranking : rankings) {
    TTableBuilder<TRow> classTable = columns;
    // Each entry goes into the table of all classes and into that of its own class, since the form
    // is only chosen after the loop. A new kind of row has to be added to both, or the forms will
    // disagree.
    for (const store::TRankedEntry& entry : ranking.entries) {
      all.AddRow({&ranking.className, &entry}, RankedEntryJson(entry));
      classTable.AddRow({&ranking.className, &entry}, RankedEntryJson(entry));
    }
    // The class name and the meaning of the ratio stand in this heading because the text table has
    // no class column. The part about the leader is dropped when the class has none.
    text += ranking.className + " (" + Plural(static_cast<int>(ranking.machineIds.size()), "machine", "machines") +
            (ranking.leader.empty() ? "" : "; ratio: to the leader " + ranking.leader) +
            ", lower is faster; over the machines: the lowest and highest ratio on one machine)\n" +
            ResultWriter(TEXT_FORMAT).write(classTable.Table(), {}) + '\n';
    // With --include-failed the entries are to be ranked with the others, so no table of failed
    // ones follows. The same step skips a class without failures, which would otherwise get a
    // heading over an empty table.
    if (options.includeFailed || ranking.failed.empty()) continue;
    TTableBuilder<TRow> failedTable = columns;
    for (const store::TRankedEntry& entry : ranking.failed) {
      all.AddRow({&ranking.className, &entry}, RankedEntryJson(entry));
      failedTable.AddRow({&ranking.className, &entry}, RankedEntryJson(entry));
    }
    text += "Left out of the ranking of " + ranking.className +
            ", failed on a machine of the class (--include-failed ranks them):\n" +
            ResultWriter(TEXT_FORMAT).write(failedTable.Table(), {}) + '\n';
  }
  // Forms other than text take the combined table; the text collected in the loop belongs to the
  // text form alone. JSON has already returned above.
  if (options.output.format != TEXT_FORMAT) {
    DeliverResults(all.Table(), options.output, [&options] { return StoreContext(options); });
    return EXIT_ALL_PASSED;
  }
  if (rankings.empty()) {
    // Reached in the text form without --class, hence the empty class name. The message is worded
    // to follow the program's name in an error, so its first letter is raised here: "the store
    // holds" becomes "The store holds".
    std::string message = NoFiguresMessage(results, figure, {});
    // std::toupper is defined only for EOF and values that fit an unsigned char, hence the inner
    // cast.
    message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
    text = message + ".\n";
  }
  DeliverBytes(text, options.output.outputFile);
  return EXIT_ALL_PASSED;
}

// The label starts as nullopt in second place and is set only when the machine has one, which
// keeps "no label" apart from an empty label. The other values are matched by position, so a field
// added to TMachineFields must be added here in the same place.
ordered_json MachineJson(const store::TStoredMachine& machine) {
  results::TMachineFields fields{machine.id,           std::nullopt,          machine.processorClass,
                                 machine.targetClass,  machine.cpuName,       machine.validationRuns,
                                 machine.benchmarkRuns, machine.sweeps,       machine.firstRun,
                                 machine.lastRun};
  if (!machine.label.empty()) fields.label = machine.label;
  return results::ObjectJson(fields);
}

// Lists the machines as the store returns them. A store without machines is no error here: the
// table is delivered without rows.
int RunMachines(const TMachinesOptions& options) {
  CheckOutputFile(options.output);
  store::TResultsStore results = OpenStore(options, store::TOpenMode::ReadOnly);
  using TRow = store::TStoredMachine;
  TTableBuilder<TRow> table(
      results::TDocumentKind::Machines,
      {
          {"id", "id", [](const TRow& m) -> TCell { return m.id; }, true},
          {"label", "label", [](const TRow& m) { return m.label.empty() ? TCell() : TCell(m.label); }},
          {"processor_class", "processor class", [](const TRow& m) -> TCell { return m.processorClass; }},
          {"target", "", [](const TRow& m) -> TCell { return m.targetClass; }},
          {"validation_runs", "validations", [](const TRow& m) -> TCell { return m.validationRuns; }, true},
          {"benchmark_runs", "benchmarks", [](const TRow& m) -> TCell { return m.benchmarkRuns; }, true},
          {"sweeps", "sweeps", [](const TRow& m) -> TCell { return m.sweeps; }, true},
          {"first_run", "first run", [](const TRow& m) -> TCell { return m.firstRun; }},
          {"last_run", "last run", [](const TRow& m) -> TCell { return m.lastRun; }},
          {"cpu", "processor", [](const TRow& m) -> TCell { return m.cpuName; }},
      });
  for (const store::TStoredMachine& machine : results.Machines()) table.AddRow(machine, MachineJson(machine));
  DeliverResults(table.Table(), options.output, [&options] { return StoreContext(options); });
  return EXIT_ALL_PASSED;
}

// A result of the entry and the machine it was measured on.
struct THistoryRow {
  // Pointers to a result in the loop of RunHistory and to a machine in its map. They are needed
  // only while AddRow works out the cells.
  const store::TStoredResult* result;
  const store::TStoredMachine* machine;
};

// Joins the entry's results with their machines by machine id and writes one row per result, in
// the order the store gives them.
int RunHistory(const THistoryOptions& options) {
  CheckOutputFile(options.output);
  store::TResultsStore results = OpenStore(options, store::TOpenMode::ReadOnly);
  // Keyed by machine id for the lookup per result. A std::map does not move its elements when
  // others are added, so a reference to a machine stays valid through the loop.
  std::map<std::int64_t, store::TStoredMachine> machines;
  // std::move only casts, so the id is still there when it is read as the key; the contents move
  // in the assignment itself.
  for (store::TStoredMachine& machine : results.Machines()) machines[machine.id] = std::move(machine);
  using TRow = THistoryRow;
  TTableBuilder<TRow> table(
      results::TDocumentKind::History,
      {
          {"run_time", "run time", [](const TRow& r) -> TCell { return r.result->runTime; }},
          {"machine", "machine", [](const TRow& r) -> TCell { return r.machine->DisplayName(); }},
          {"processor_class", "processor class", [](const TRow& r) -> TCell { return r.machine->processorClass; }},
          {"version", "version", [](const TRow& r) -> TCell { return r.result->version; }},
          {"kind", "kind", [](const TRow& r) -> TCell { return std::string(store::RunKindName(r.result->kind)); }},
          {"alignment_digit", "digit", [](const TRow& r) -> TCell { return r.result->alignmentDigit; }},
          {"verdict", "verdict",
           [](const TRow& r) { return r.result->verdict.empty() ? TCell() : TCell(r.result->verdict); }},
          {"score1", "score 1", [](const TRow& r) { return OptionalCell(r.result->score1); }, true},
          {"score2", "score 2", [](const TRow& r) { return OptionalCell(r.result->score2); }, true},
          {"figure", "figure", [](const TRow& r) { return OptionalCell(r.result->figure); }, true},
          {"figure_kind", "figure kind",
           [](const TRow& r) {
             // Both branches give a TCell, so that the lambda has one return type and an absent
             // kind becomes an empty cell, not a text.
             const auto& kind = r.result->figureKind;
             return kind ? TCell(std::string(store::FigureKindName(*kind))) : TCell();
           }},
          {"interval_low", "", [](const TRow& r) { return OptionalCell(r.result->figureLow); }},
          {"interval_high", "", [](const TRow& r) { return OptionalCell(r.result->figureHigh); }},
          {"", "interval", [](const TRow& r) -> TCell {
             // As in the ranking, the low end stands for both: a result with a low end must have a
             // high end too.
             const auto& low = r.result->figureLow;
             return low ? Fixed(*low, 3) + " - " + Fixed(*r.result->figureHigh, 3) : "";
           }},
          {"rounds", "rounds", [](const TRow& r) { return OptionalCell(r.result->rounds); }, true},
          {"noisy", "", [](const TRow& r) -> TCell { return r.result->noisy; }},
          {"", "noise", [](const TRow& r) -> TCell { return r.result->noisy ? "under noise" : ""; }},
          {"failed", "", [](const TRow& r) -> TCell { return r.result->failed; }},
      });
  for (const store::TStoredResult& result : results.History(options.entry, options.machine)) {
    const store::TStoredMachine& machine = machines[result.machineId];
    // Filled by position, like the other records. The two nullopt values hold the places of the
    // verdict and the figure kind, which are set below only when the result has them, so an absent
    // one is not written as an empty text.
    results::THistoryFields row{result.runTime,
                                machine.DisplayName(),
                                result.machineId,
                                machine.processorClass,
                                result.version,
                                store::RunKindName(result.kind),
                                result.alignmentDigit,
                                std::nullopt,
                                result.score1,
                                result.score2,
                                result.figure,
                                std::nullopt,
                                result.figureLow,
                                result.figureHigh,
                                result.rounds,
                                result.noisy,
                                result.failed};
    if (!result.verdict.empty()) row.verdict = result.verdict;
    if (result.figureKind) row.figureKind = store::FigureKindName(*result.figureKind);
    table.AddRow({&result, &machine}, results::ObjectJson(row));
  }
  // An entry without results is refused before anything is delivered. The machine is named only
  // when --machine was given, since the entry may well have results on another one.
  if (table.Table().rows.empty())
    throw UsageError("the store holds no results of \"" + store::ShownText(options.entry) + "\"" +
                     (options.machine ? " on machine " + std::to_string(*options.machine) : ""));
  // The context is built when a writer asks for it. It repeats the entry and the optional machine
  // id, so that the document itself tells what was asked for.
  DeliverResults(table.Table(), options.output, [&options] {
    ordered_json context = StoreContext(options);
    results::AddToContext(context, results::THistoryContext{store::ShownText(options.entry), options.machine});
    return context;
  });
  return EXIT_ALL_PASSED;
}

// Collects the data, builds the page in memory and delivers it last, so an error on the way ends
// the command before the page is written.
int RunReport(const TReportOptions& options) {
  // The report has no --format of its own. The text form stands in for it, so that the path given
  // with --html goes through the same check as the other commands' output files.
  CheckOutputFile({TEXT_FORMAT, options.htmlFile});
  store::TResultsStore results = OpenStore(options, store::TOpenMode::ReadOnly);
  nlohmann::ordered_json data = store::CollectReportData(results, ClassByOf(options.by), FigureKindOf(options.figure),
                                                         store::MaskedLocation(options.Location()));
  // The version must be added before the page is built, because the page is made from this object.
  data["version"] = GetFormattedVersion();
  const std::string page = store::BuildReportPage(data);
  DeliverBytes(page, options.htmlFile);
  // Told on standard error, like the other notices, and only after the page has been delivered.
  std::cerr << PROGRAM_NAME << ": wrote " << options.htmlFile << '\n';
  return EXIT_ALL_PASSED;
}

// CLI11 keeps a reference to the location and writes to it while parsing, so the options object
// must live until then.
void AddStoreOption(CLI::App& command, TStoreOptions& options) {
  command.add_option("--store", options.location, store::StoreLocationHelp())->type_name("LOCATION");
}

// Shared by rank and report, so that both accept the same names. The members checked here are what
// ClassByOf and FigureKindOf rely on; the defaults come from the options structs, not from here.
void AddClassOptions(CLI::App& command, std::string& by, std::string& figure) {
  command.add_option("--by", by, "Group the machines by processor class (as in the cumulative file names, the "
                                 "default) or by target class")
      ->check(CLI::IsMember({"processor", "target"}))
      ->type_name("processor|target");
  command.add_option("--figure", figure, "Rank by the total score of single runs (the default; the cumulative files "
                                         "hold these) or by the median time per call of repeated runs")
      ->check(CLI::IsMember({"score", "time"}))
      ->type_name("score|time");
}

}  // namespace

// Declares the subcommands and does no store work itself. Each callback only puts an action into
// the context, which is run later. The options live in shared pointers that the callbacks and
// actions copy, because CLI11 writes to them after this function has returned. The context is
// captured by reference and so must outlive the parsing.
void AddStoreCommand(CLI::App& app, TCliContext& context) {
  CLI::App* store = app.add_subcommand(
      "store", "A results store for many machines: import their cumulative files and JSON results, rank the "
               "entries per processor class, list the machines, show an entry's history, write a report page");
  // Exactly one subcommand is needed: "store" alone, or with two of them, is a parse error.
  store->require_subcommand(1);

  auto import = std::make_shared<TImportOptions>();
  CLI::App* importCommand = store->add_subcommand(
      "import", "Imports cumulative validation and benchmark files (every block) and JSON results of validate, "
                "bench and bench --sweep. Importing is idempotent: a block already stored is left out. Each file is imported whole "
                "or not at all; a bad file is named with its line, left out, and the exit code is 1");
  AddStoreOption(*importCommand, *import);
  importCommand->add_option("--machine", import->machine,
                            "A label for the machine the files come from (tells apart machines of the same "
                            "processor; default: the processor name of the files)")
      ->type_name("LABEL");
  // Being required, the list holds at least one file when RunImport gets it.
  importCommand->add_option("files", import->files, "Result files")->required()->type_name("FILE");
  importCommand->callback([&context, import] { context.action = [import] { return RunImport(*import); }; });

  auto rank = std::make_shared<TRankOptions>();
  CLI::App* rankCommand = store->add_subcommand(
      "rank", "Ranks the entries per class by their ratio to the class's leader: per machine each entry's median "
              "over its runs; with every machine measuring every entry, the geometric mean over the machines of the "
              "entry's median over the leader's (a least-squares fit ranks entries measured on some machines only, "
              "with their machine count). Entries that failed validation or a benchmark on a machine of the class "
              "are listed apart");
  AddStoreOption(*rankCommand, *rank);
  AddClassOptions(*rankCommand, rank->by, rank->figure);
  rankCommand->add_option("--class", rank->className, "Only this class")->type_name("CLASS");
  rankCommand->add_flag("--include-failed", rank->includeFailed,
                        "Rank the entries that failed on a machine of the class too (marked)");
  // The kind given here decides which forms --format offers, so it should be the kind that RunRank
  // puts into its document and tables.
  AddOutputOptions(*rankCommand, rank->output, {results::TDocumentKind::Ranking});
  rankCommand->callback([&context, rank] { context.action = [rank] { return RunRank(*rank); }; });

  auto machines = std::make_shared<TMachinesOptions>();
  CLI::App* machinesCommand = store->add_subcommand("machines", "Lists the machines of the store and their runs");
  AddStoreOption(*machinesCommand, *machines);
  AddOutputOptions(*machinesCommand, machines->output, {results::TDocumentKind::Machines});
  machinesCommand->callback([&context, machines] { context.action = [machines] { return RunMachines(*machines); }; });

  auto history = std::make_shared<THistoryOptions>();
  CLI::App* historyCommand =
      store->add_subcommand("history", "One entry's results over time and machines, oldest first");
  AddStoreOption(*historyCommand, *history);
  historyCommand->add_option("entry", history->entry, "The entry's name, such as PosEx_Pirl_SSE2_1_a")
      ->required()
      ->type_name("ENTRY");
  // Bound to an optional, so leaving the option out means every machine and needs no reserved id.
  historyCommand->add_option("--machine", history->machine, "Only this machine (its id, as store machines lists it)")
      ->type_name("ID");
  AddOutputOptions(*historyCommand, history->output, {results::TDocumentKind::History});
  historyCommand->callback([&context, history] { context.action = [history] { return RunHistory(*history); }; });

  auto report = std::make_shared<TReportOptions>();
  CLI::App* reportCommand = store->add_subcommand(
      "report", "Writes one self-contained HTML page (works offline): the leaderboard per class, each algorithm's "
                "four copies per machine as a chart, the size sweeps as GB/s against the text size with the read "
                "bandwidth as the ceiling, the machines and the validation status");
  AddStoreOption(*reportCommand, *report);
  AddClassOptions(*reportCommand, report->by, report->figure);
  reportCommand->add_option("--html", report->htmlFile, "The page to write (replaced whole)")
      ->required()
      ->type_name("FILE");
  reportCommand->callback([&context, report] { context.action = [report] { return RunReport(*report); }; });
}

}  // namespace quarvel::cli
