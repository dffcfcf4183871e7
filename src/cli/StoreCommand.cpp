// quarvel-cli store import|rank|machines|history|report: the results of many
// machines in one store (a SQLite file or a PostgreSQL server), ranked per
// processor class, their size sweeps beside them.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "cli/CliContext.h"
#include "cli/CliErrors.h"
#include "cli/ExitCodes.h"
#include "cli/OutputFormat.h"
#include "cli/ProgramText.h"
#include "platform/FileContents.h"
#include "store/Ranking.h"
#include "store/ReportPage.h"
#include "store/ResultFileReader.h"
#include "store/StoreLocation.h"
#include "sysinfo/SystemInfoUnit.h"

namespace quarvel::cli {
namespace {

using nlohmann::ordered_json;

struct TStoreOptions {
  std::string location;  // empty: the default file
  std::string Location() const { return location.empty() ? store::DefaultStoreFile() : location; }
};

struct TImportOptions : TStoreOptions {
  std::string machine;
  std::vector<std::string> files;
};

struct TRankOptions : TStoreOptions {
  std::string by = "processor";
  std::string className;
  std::string figure = "score";
  TOutputOptions output;
};

struct TMachinesOptions : TStoreOptions {
  TOutputOptions output;
};

struct THistoryOptions : TStoreOptions {
  std::string entry;
  TOutputOptions output;
};

struct TReportOptions : TStoreOptions {
  std::string htmlFile;
  std::string by = "processor";
  std::string figure = "score";
};

void ReportStoreError(const std::string& message) { std::cerr << PROGRAM_NAME << ": " << message << '\n'; }

store::TResultsStore OpenStore(const TStoreOptions& options, store::TOpenMode mode) {
  try {
    return store::TResultsStore(store::ConnectStore(options.Location(), mode));
  } catch (const store::TStoreError& error) {
    throw SystemError(error.what());
  }
}

store::TClassBy ClassByOf(const std::string& by) {
  return by == "target" ? store::TClassBy::Target : store::TClassBy::Processor;
}

store::TFigureKind FigureKindOf(const std::string& figure) {
  return figure == "time" ? store::TFigureKind::TimePerCallNs : store::TFigureKind::Score;
}

ordered_json StoreContext(const TStoreOptions& options) {
  ordered_json context;
  context["program"] = PROGRAM_NAME;
  context["version"] = GetFormattedVersion();
  context["store"] = store::MaskedLocation(options.Location());
  return context;
}

int RunImport(const TImportOptions& options) {
  store::TResultsStore results = OpenStore(options, store::TOpenMode::CreateIfMissing);
  const std::string version = GetFormattedVersion();
  int added = 0, known = 0, leftOut = 0;
  for (const std::string& file : options.files) {
    std::vector<store::TImportedRun> runs;
    try {
      runs = store::ReadResultFile(file, version);
    } catch (const store::TImportError& error) {
      ReportStoreError(std::string(error.what()) + " (file left out)");
      ++leftOut;
      continue;
    }
    store::TImportOutcome outcome;
    try {
      outcome = results.ImportFile(runs, options.machine);
    } catch (const store::TStoreError& error) {
      throw SystemError(std::string(error.what()) + " (while importing " + file + "; nothing of it was stored)");
    }
    std::cout << file << ": " << outcome.addedRuns << (outcome.addedRuns == 1 ? " run" : " runs") << " added, "
              << outcome.knownRuns << " already stored\n";
    added += outcome.addedRuns;
    known += outcome.knownRuns;
  }
  std::cout << "Imported into " << store::MaskedLocation(options.Location()) << ": " << added << " runs added, "
            << known << " already stored, " << leftOut << (leftOut == 1 ? " file" : " files") << " left out\n";
  return leftOut == 0 ? EXIT_ALL_PASSED : EXIT_FILES_LEFT_OUT;
}

// An entry of a class's ranking.
struct TRankedRow {
  const std::string* className;
  const store::TRankedEntry* entry;
};

ordered_json RankedEntryJson(const store::TRankedEntry& entry) {
  ordered_json json;
  json["name"] = entry.name;
  json["rank"] = entry.rank ? ordered_json(*entry.rank) : ordered_json(nullptr);
  json["machines"] = entry.machines;
  json["geometric_mean_ratio"] = entry.geometricMeanRatio ? ordered_json(*entry.geometricMeanRatio) : ordered_json(nullptr);
  json["failed_validation"] = entry.failedValidations > 0;
  json["failed_validation_machines"] = entry.failedValidations;
  return json;
}

int RunRank(const TRankOptions& options) {
  CheckOutputFile(options.output);
  store::TResultsStore results = OpenStore(options, store::TOpenMode::ExistingOnly);
  const std::vector<store::TClassRanking> rankings =
      store::RankClasses(results.Machines(), results.Figures(FigureKindOf(options.figure)), results.Verdicts(),
                         ClassByOf(options.by), options.className);
  if (!options.className.empty() && rankings.empty())
    throw UsageError("the store holds no benchmark figures of class \"" + options.className + "\"");

  if (options.output.format == JSON_FORMAT) {
    ordered_json document;
    document["format_version"] = 1;
    document["kind"] = "ranking";
    ordered_json context = StoreContext(options);
    context["by"] = options.by;
    context["figure"] = store::FigureKindName(FigureKindOf(options.figure));
    document["context"] = context;
    document["classes"] = ordered_json::array();
    for (const store::TClassRanking& ranking : rankings) {
      ordered_json item;
      item["class"] = ranking.className;
      item["machines"] = ranking.machineIds.size();
      item["entries"] = ordered_json::array();
      for (const store::TRankedEntry& entry : ranking.entries) item["entries"].push_back(RankedEntryJson(entry));
      document["classes"].push_back(std::move(item));
    }
    DeliverBytes(document.dump(2) + '\n', options.output.outputFile);
    return EXIT_ALL_PASSED;
  }

  using TRow = TRankedRow;
  const TTableBuilder<TRow> columns(
      results::TDocumentKind::Ranking,
      {
          {"class", "", [](const TRow& r) -> TCell { return *r.className; }},
          {"rank", "rank", [](const TRow& r) { return OptionalCell(r.entry->rank); }, true},
          {"name", "name", [](const TRow& r) -> TCell { return r.entry->name; }},
          {"machines", "machines", [](const TRow& r) -> TCell { return r.entry->machines; }, true},
          {"geometric_mean_ratio", "", [](const TRow& r) { return OptionalCell(r.entry->geometricMeanRatio); }},
          {"", "ratio", [](const TRow& r) -> TCell {
             return r.entry->geometricMeanRatio ? Fixed(*r.entry->geometricMeanRatio, 3) : "-";
           }, true},
          {"failed_validation_machines", "", [](const TRow& r) -> TCell { return r.entry->failedValidations; }},
          {"", "validation", [](const TRow& r) -> TCell {
             const int failed = r.entry->failedValidations;
             return failed > 0 ? "FAILED on " + std::to_string(failed) + " of the machines" : "";
           }},
      });
  // The text form gives each class a table of its own under a heading;
  // every other form one table of all classes.
  TTableBuilder<TRow> all = columns;
  std::string text;
  for (const store::TClassRanking& ranking : rankings) {
    TTableBuilder<TRow> classTable = columns;
    for (const store::TRankedEntry& entry : ranking.entries) {
      all.AddRow({&ranking.className, &entry}, RankedEntryJson(entry));
      classTable.AddRow({&ranking.className, &entry}, RankedEntryJson(entry));
    }
    const std::size_t machines = ranking.machineIds.size();
    text += ranking.className + " (" + std::to_string(machines) + (machines == 1 ? " machine" : " machines") +
            "; ratio: geometric mean over the machines of the entry's median over the best entry's, lower is "
            "faster; no rank: not measured on every machine)\n" +
            ResultWriter(TEXT_FORMAT).write(classTable.Table(), {}) + '\n';
  }
  if (options.output.format != TEXT_FORMAT) {
    DeliverResults(all.Table(), options.output, [&options] { return StoreContext(options); });
    return EXIT_ALL_PASSED;
  }
  if (rankings.empty()) text = "The store holds no benchmark figures of this kind.\n";
  DeliverBytes(text, options.output.outputFile);
  return EXIT_ALL_PASSED;
}

ordered_json MachineJson(const store::TStoredMachine& machine) {
  ordered_json json;
  json["id"] = machine.id;
  json["label"] = machine.label.empty() ? ordered_json(nullptr) : ordered_json(machine.label);
  json["processor_class"] = machine.processorClass;
  json["target"] = machine.targetClass;
  json["cpu"] = machine.cpuName;
  json["validation_runs"] = machine.validationRuns;
  json["benchmark_runs"] = machine.benchmarkRuns;
  json["sweeps"] = machine.sweeps;
  json["first_run"] = machine.firstRun;
  json["last_run"] = machine.lastRun;
  return json;
}

int RunMachines(const TMachinesOptions& options) {
  CheckOutputFile(options.output);
  store::TResultsStore results = OpenStore(options, store::TOpenMode::ExistingOnly);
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
  const store::TStoredResult* result;
  const store::TStoredMachine* machine;
};

int RunHistory(const THistoryOptions& options) {
  CheckOutputFile(options.output);
  store::TResultsStore results = OpenStore(options, store::TOpenMode::ExistingOnly);
  std::map<std::int64_t, store::TStoredMachine> machines;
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
             const auto& kind = r.result->figureKind;
             return kind ? TCell(std::string(store::FigureKindName(*kind))) : TCell();
           }},
          {"failed", "", [](const TRow& r) -> TCell { return r.result->failed; }},
      });
  for (const store::TStoredResult& result : results.History(options.entry)) {
    const store::TStoredMachine& machine = machines[result.machineId];
    ordered_json row;
    row["run_time"] = result.runTime;
    row["machine"] = machine.DisplayName();
    row["machine_id"] = result.machineId;
    row["processor_class"] = machine.processorClass;
    row["version"] = result.version;
    row["kind"] = store::RunKindName(result.kind);
    row["alignment_digit"] = result.alignmentDigit;
    row["verdict"] = result.verdict.empty() ? ordered_json(nullptr) : ordered_json(result.verdict);
    row["score1"] = result.score1 ? ordered_json(*result.score1) : ordered_json(nullptr);
    row["score2"] = result.score2 ? ordered_json(*result.score2) : ordered_json(nullptr);
    row["figure"] = result.figure ? ordered_json(*result.figure) : ordered_json(nullptr);
    row["figure_kind"] = result.figureKind ? ordered_json(store::FigureKindName(*result.figureKind)) : ordered_json(nullptr);
    row["failed"] = result.failed;
    table.AddRow({&result, &machine}, std::move(row));
  }
  if (table.Table().rows.empty()) throw UsageError("the store holds no results of \"" + options.entry + "\"");
  DeliverResults(table.Table(), options.output, [&options] {
    ordered_json context = StoreContext(options);
    context["entry"] = options.entry;
    return context;
  });
  return EXIT_ALL_PASSED;
}

int RunReport(const TReportOptions& options) {
  CheckOutputFile({TEXT_FORMAT, options.htmlFile});
  store::TResultsStore results = OpenStore(options, store::TOpenMode::ExistingOnly);
  nlohmann::ordered_json data = store::CollectReportData(results, ClassByOf(options.by), FigureKindOf(options.figure),
                                                         store::MaskedLocation(options.Location()));
  data["version"] = GetFormattedVersion();
  const std::string page = store::BuildReportPage(data);
  DeliverBytes(page, options.htmlFile);
  std::cerr << PROGRAM_NAME << ": wrote " << options.htmlFile << '\n';
  return EXIT_ALL_PASSED;
}

void AddStoreOption(CLI::App& command, TStoreOptions& options) {
  command
      .add_option("--store", options.location,
                  "The results store: a SQLite file (default " + store::DefaultStoreFile() +
                      ") or postgresql://[USER[:PASSWORD]@]HOST[:PORT]/DATABASE[?host=SOCKET-FOLDER] for a "
                      "PostgreSQL server that many machines write to")
      ->type_name("LOCATION");
}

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

void AddStoreCommand(CLI::App& app, TCliContext& context) {
  CLI::App* store = app.add_subcommand(
      "store", "A results store for many machines: import their cumulative files and JSON results, rank the "
               "entries per processor class, list the machines, show an entry's history, write a report page");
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
  importCommand->add_option("files", import->files, "Result files")->required()->type_name("FILE");
  importCommand->callback([&context, import] { context.action = [import] { return RunImport(*import); }; });

  auto rank = std::make_shared<TRankOptions>();
  CLI::App* rankCommand = store->add_subcommand(
      "rank", "Ranks the entries per class: per machine each entry's median over its runs divided by the best "
              "entry's, then the geometric mean over the class's machines, counting only entries measured on every "
              "machine of the class; an entry that failed validation on a machine is marked");
  AddStoreOption(*rankCommand, *rank);
  AddClassOptions(*rankCommand, rank->by, rank->figure);
  rankCommand->add_option("--class", rank->className, "Only this class")->type_name("CLASS");
  AddOutputOptions(*rankCommand, rank->output);
  rankCommand->callback([&context, rank] { context.action = [rank] { return RunRank(*rank); }; });

  auto machines = std::make_shared<TMachinesOptions>();
  CLI::App* machinesCommand = store->add_subcommand("machines", "Lists the machines of the store and their runs");
  AddStoreOption(*machinesCommand, *machines);
  AddOutputOptions(*machinesCommand, machines->output);
  machinesCommand->callback([&context, machines] { context.action = [machines] { return RunMachines(*machines); }; });

  auto history = std::make_shared<THistoryOptions>();
  CLI::App* historyCommand =
      store->add_subcommand("history", "One entry's results over time and machines, oldest first");
  AddStoreOption(*historyCommand, *history);
  historyCommand->add_option("entry", history->entry, "The entry's name, such as PosEx_Pirl_SSE2_1_a")
      ->required()
      ->type_name("ENTRY");
  AddOutputOptions(*historyCommand, history->output);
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
