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

// Writes the bytes to standard output or replaces the output file whole;
// when the file cannot be written, they go to standard output instead, as
// every command's results do.
void Deliver(const std::string& bytes, const std::string& outputFile) {
  const auto writeOut = [&bytes] {
    std::cout << bytes << std::flush;
    if (!std::cout) throw SystemError("Cannot write to standard output");
  };
  if (outputFile.empty()) return writeOut();
  try {
    platform::ReplaceFileContents(outputFile, bytes);
  } catch (const std::exception& error) {
    writeOut();
    throw SystemError(std::string(error.what()) + " (the results went to standard output instead)");
  }
}

std::string WriteTable(const TResultTable& table, const TOutputOptions& output, const ordered_json& context) {
  switch (output.format) {
    case TOutputFormat::Csv: return WriteCsv(table);
    case TOutputFormat::Json: return WriteJson(table, context);
    case TOutputFormat::Text: break;
  }
  return WriteText(table);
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

  if (options.output.format == TOutputFormat::Json) {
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
    Deliver(document.dump(2) + '\n', options.output.outputFile);
    return EXIT_ALL_PASSED;
  }

  TResultTable table;
  table.kind = "ranking";
  table.columns = {{"/class", "class", ""},
                   {"/rank", "rank", "rank", true},
                   {"/name", "name", "name"},
                   {"/machines", "machines", "machines", true},
                   {"/geometric_mean_ratio", "geometric_mean_ratio", ""},
                   {"/text/ratio", "", "ratio", true},
                   {"/failed_validation_machines", "failed_validation_machines", ""},
                   {"/text/mark", "", "validation"}};
  std::string text;
  for (const store::TClassRanking& ranking : rankings) {
    TResultTable classTable = table;
    for (const store::TRankedEntry& entry : ranking.entries) {
      ordered_json row = RankedEntryJson(entry);
      row["class"] = ranking.className;
      row["text"]["ratio"] = entry.geometricMeanRatio ? Fixed(*entry.geometricMeanRatio, 3) : "-";
      row["text"]["mark"] = entry.failedValidations > 0
                                ? "FAILED on " + std::to_string(entry.failedValidations) + " of the machines"
                                : "";
      table.AddRow(row);
      classTable.AddRow(std::move(row));
    }
    const std::size_t machines = ranking.machineIds.size();
    text += ranking.className + " (" + std::to_string(machines) + (machines == 1 ? " machine" : " machines") +
            "; ratio: geometric mean over the machines of the entry's median over the best entry's, lower is "
            "faster; no rank: not measured on every machine)\n" +
            WriteText(classTable) + '\n';
  }
  if (options.output.format == TOutputFormat::Csv) text = WriteCsv(table);
  if (rankings.empty() && options.output.format == TOutputFormat::Text)
    text = "The store holds no benchmark figures of this kind.\n";
  Deliver(text, options.output.outputFile);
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
  json["first_run"] = machine.firstRun;
  json["last_run"] = machine.lastRun;
  return json;
}

int RunMachines(const TMachinesOptions& options) {
  CheckOutputFile(options.output);
  store::TResultsStore results = OpenStore(options, store::TOpenMode::ExistingOnly);
  TResultTable table;
  table.kind = "machines";
  table.columns = {{"/id", "id", "id", true},
                   {"/label", "label", "label"},
                   {"/processor_class", "processor_class", "processor class"},
                   {"/target", "target", ""},
                   {"/validation_runs", "validation_runs", "validations", true},
                   {"/benchmark_runs", "benchmark_runs", "benchmarks", true},
                   {"/first_run", "first_run", "first run"},
                   {"/last_run", "last_run", "last run"},
                   {"/cpu", "cpu", "processor"}};
  for (const store::TStoredMachine& machine : results.Machines()) table.AddRow(MachineJson(machine));
  Deliver(WriteTable(table, options.output, StoreContext(options)), options.output.outputFile);
  return EXIT_ALL_PASSED;
}

int RunHistory(const THistoryOptions& options) {
  CheckOutputFile(options.output);
  store::TResultsStore results = OpenStore(options, store::TOpenMode::ExistingOnly);
  std::map<std::int64_t, store::TStoredMachine> machines;
  for (store::TStoredMachine& machine : results.Machines()) machines[machine.id] = std::move(machine);
  TResultTable table;
  table.kind = "history";
  table.columns = {{"/run_time", "run_time", "run time"},
                   {"/machine", "machine", "machine"},
                   {"/processor_class", "processor_class", "processor class"},
                   {"/version", "version", "version"},
                   {"/kind", "kind", "kind"},
                   {"/alignment_digit", "alignment_digit", "digit"},
                   {"/verdict", "verdict", "verdict"},
                   {"/score1", "score1", "score 1", true},
                   {"/score2", "score2", "score 2", true},
                   {"/figure", "figure", "figure", true},
                   {"/figure_kind", "figure_kind", "figure kind"},
                   {"/failed", "failed", ""}};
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
    table.AddRow(std::move(row));
  }
  if (table.rows.empty()) throw UsageError("the store holds no results of \"" + options.entry + "\"");
  ordered_json context = StoreContext(options);
  context["entry"] = options.entry;
  Deliver(WriteTable(table, options.output, context), options.output.outputFile);
  return EXIT_ALL_PASSED;
}

int RunReport(const TReportOptions& options) {
  CheckOutputFile({TOutputFormat::Text, options.htmlFile});
  store::TResultsStore results = OpenStore(options, store::TOpenMode::ExistingOnly);
  nlohmann::ordered_json data = store::CollectReportData(results, ClassByOf(options.by), FigureKindOf(options.figure),
                                                         store::MaskedLocation(options.Location()));
  data["version"] = GetFormattedVersion();
  const std::string page = store::BuildReportPage(data);
  Deliver(page, options.htmlFile);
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
