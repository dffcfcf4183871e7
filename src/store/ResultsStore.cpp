/*
 * Imports parsed runs into database tables and reads them back as plain structures. One import is
 * one transaction: machine rows are found or made first, then each run goes in under its content
 * hash, and only a newly stored run gets its detail rows. Validation and benchmark runs fill runs
 * and results, while size sweeps have three tables of their own. The reading methods take columns
 * by position, so a SELECT list and the code that indexes its rows must change together. All of
 * them share the one connection the store owns, whose schema the constructor updates first.
 */
#include "store/ResultsStore.h"

#include <algorithm>
#include <map>

#include "platform/IsoTime.h"
#include "store/Schema.h"

namespace quarvel::store {
namespace {

// A transaction the server ended for a deadlock with another importer is
// run again, up to this many times.
constexpr int IMPORT_ATTEMPTS = 5;

// ResultOf reads these columns by index, 0 to 12, so a new one belongs at the end or shifts those
// indexes. The trailing space lets History append its WHERE clause directly.
constexpr const char* RESULT_COLUMNS =
    "SELECT runs.machine_id, runs.id, runs.kind, COALESCE(runs.run_time, runs.date_text), runs.version, "
    "results.entry, results.alignment_digit, results.verdict, results.figure_kind, results.score1, results.score2, "
    "results.figure, results.failed FROM results JOIN runs ON runs.id = results.run_id ";

TValue Optional(const std::optional<double>& value) { return value ? TValue(*value) : TValue(); }

// Verdicts relies on this: it skips rows whose verdict is null, so an entry without a verdict must
// not be stored as empty text.
TValue TextOrNull(const std::string& text) { return text.empty() ? TValue() : TValue(text); }

// Rows go in with one statement per this many: a round trip to a server
// per row would cost more than the rows themselves.
constexpr std::size_t ROWS_PER_STATEMENT = 64;

// InsertResults appends its values in exactly this column order.
constexpr const char* INSERT_RESULTS =
    "INSERT INTO results (run_id, position, entry, alignment_digit, verdict, figure_kind, score1, score2, figure, "
    "failed) VALUES ";
// Must equal the number of columns named above, since the placeholders are numbered from it. A
// full statement then carries 64 * 10 = 640 parameters.
constexpr std::size_t RESULT_COLUMNS_WRITTEN = 10;

constexpr const char* INSERT_SWEEP_CELLS =
    "INSERT INTO sweep_cells (sweep_id, contestant, size_bytes, pattern_kind, state, gbps_median, gbps_low, "
    "gbps_high, ns_median, ns_low, ns_high, share_median, share_low, share_high) VALUES ";
// Must match the columns above in the same way. A full statement has 64 * 14 = 896 parameters;
// databases cap that number, so mind it when raising ROWS_PER_STATEMENT or adding columns.
constexpr std::size_t SWEEP_CELL_COLUMNS_WRITTEN = 14;

// Insert (the statement up to VALUES) followed by "(?1, ... ?N), (?N+1,
// ...), ..." for that many rows of that many columns; the text depends on
// the counts alone, never on a value.
std::string MultiRowInsert(const char* insert, std::size_t columns, std::size_t rows) {
  std::string sql = insert;
  for (std::size_t row = 0; row < rows; ++row) {
    sql += row == 0 ? "(" : ", (";
    // Rows count from 0 and columns from 1, so the numbers run on without a gap: with 3 columns,
    // row 0 gets ?1 to ?3 and row 1 gets ?4 to ?6.
    for (std::size_t column = 1; column <= columns; ++column)
      sql += (column == 1 ? "?" : ", ?") + std::to_string(row * columns + column);
    sql += ")";
  }
  return sql;
}

// Runs the insert for every row, ROWS_PER_STATEMENT at a time; Append adds
// one row's values.
template <typename Row, typename Append>
void InsertRows(IStoreConnection& connection, const char* insert, std::size_t columns, const std::vector<Row>& rows,
                Append append) {
  std::vector<TValue> parameters;
  // 150 rows go as 64, 64 and 22. With no rows the loop sends nothing, which is needed because
  // VALUES without a row is not valid SQL.
  for (std::size_t first = 0; first < rows.size(); first += ROWS_PER_STATEMENT) {
    const std::size_t count = std::min(ROWS_PER_STATEMENT, rows.size() - first);
    parameters.clear();
    // Append gets the index in the whole vector, not in the batch, so positions derived from it
    // keep counting across statements.
    for (std::size_t i = first; i < first + count; ++i) append(parameters, i, rows[i]);
    connection.Query(MultiRowInsert(insert, columns, count), parameters);
  }
}

// Reads three neighbouring columns in the order median, low, high, starting at first. A column
// without a number becomes 0, so a caller that must tell absent from 0 tests the column
// beforehand.
TMedianInterval MedianIntervalOf(const TRow& row, std::size_t first) {
  return {NumberOf(row[first]).value_or(0), NumberOf(row[first + 1]).value_or(0), NumberOf(row[first + 2]).value_or(0)};
}

// Keeps an unknown size apart from a size of 0: null is caught before IntegerOf is asked for a
// number.
std::optional<std::int64_t> OptionalInteger(const TValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
  return IntegerOf(value);
}

TValue Optional(const std::optional<std::int64_t>& value) { return value ? TValue(*value) : TValue(); }

// The text that decides whether two runs share a machine. With a label, the processor name plays
// no part: label "lab" and class "C" give "label:lab|C" whatever the CPU text says. The prefixes
// keep a label from matching an unlabelled machine's key. Keys are stored, so a changed format
// would give known machines new rows at their next import.
std::string MachineKey(const TImportedRun& run, const std::string& label) {
  if (!label.empty()) return "label:" + label + "|" + run.processorClass;
  return "cpu:" + run.processorClass + "|" + CpuNameOf(run.cpu);
}

TStoredResult ResultOf(const TRow& row) {
  TStoredResult result;
  result.machineId = IntegerOf(row[0]);
  result.runId = IntegerOf(row[1]);
  // Sweeps have their own table and never reach runs, so what is not a validation is a benchmark.
  result.kind = TextOf(row[2]) == "validation" ? TRunKind::Validation : TRunKind::Benchmark;
  result.runTime = TextOf(row[3]);
  result.version = TextOf(row[4]);
  result.entry = TextOf(row[5]);
  result.alignmentDigit = TextOf(row[6]);
  result.verdict = TextOf(row[7]);
  const std::string figureKind = TextOf(row[8]);
  // A text that matches neither name leaves figureKind unset.
  if (figureKind == FigureKindName(TFigureKind::Score)) result.figureKind = TFigureKind::Score;
  if (figureKind == FigureKindName(TFigureKind::TimePerCallNs)) result.figureKind = TFigureKind::TimePerCallNs;
  result.score1 = NumberOf(row[9]);
  result.score2 = NumberOf(row[10]);
  result.figure = NumberOf(row[11]);
  result.failed = IntegerOf(row[12]) != 0;
  return result;
}

}  // namespace

// These names are stored in runs.kind, and the queries below compare with them as literals, so
// changing one would hide the rows already stored. Benchmark leaves the switch for the final
// return, which gives the function a result on every path.
const char* RunKindName(TRunKind kind) {
  switch (kind) {
    case TRunKind::Validation: return "validation";
    case TRunKind::Sweep: return "sweep";
    case TRunKind::Benchmark: break;
  }
  return "benchmark";
}

// Stored in figure_kind, filtered on by Figures and matched again by ResultOf, so the names must
// stay as they are for existing rows.
const char* FigureKindName(TFigureKind kind) { return kind == TFigureKind::Score ? "score" : "time_per_call_ns"; }

std::string TStoredMachine::DisplayName() const { return label.empty() ? cpuName : label; }

// A clock reading can differ from run to run, and left in the key it would split one processor
// into several machines. The cut runs from the last ", " before " MHz" to the end of that unit:
// "X, 2596.1 MHz, 8 cores" becomes "X, 8 cores". Text without either mark comes back unchanged.
std::string CpuNameOf(const std::string& cpu) {
  const std::size_t mhz = cpu.find(" MHz");
  if (mhz == std::string::npos) return cpu;
  const std::size_t comma = cpu.rfind(", ", mhz);
  if (comma == std::string::npos) return cpu;
  return cpu.substr(0, comma) + cpu.substr(mhz + 4);
}

// The connection must not be null, as it is used at once. If the migration throws, no store object
// comes into being.
TResultsStore::TResultsStore(std::unique_ptr<IStoreConnection> connection) : connection_(std::move(connection)) {
  MigrateStore(*connection_);
}

// Finds the machine's row or makes it. An existing row is left as it is, so the details from its
// first import stay.
std::int64_t TResultsStore::MachineId(const TImportedRun& run, const std::string& label) {
  const std::string key = MachineKey(run, label);
  connection_->Query(
      "INSERT INTO machines (machine_key, label, processor_class, target_class, cpu_name) VALUES (?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT (machine_key) DO NOTHING",
      {key, TextOrNull(label), run.processorClass, run.targetClass, CpuNameOf(run.cpu)});
  // A separate SELECT, because an insert that meets a conflict and does nothing would return no
  // id. This finds the row in both cases.
  const std::vector<TRow> rows = connection_->Query("SELECT id FROM machines WHERE machine_key = ?1", {key});
  if (rows.empty()) throw TStoreError("the machine " + key + " vanished from the results store while importing");
  return IntegerOf(rows[0][0]);
}

// Only a conflict leads to another attempt; other errors go straight to the caller. Each attempt
// runs ImportOnce from the start, with a new transaction and new counts, so an abandoned attempt
// adds nothing to the outcome.
TImportOutcome TResultsStore::ImportFile(const std::vector<TImportedRun>& runs, const std::string& label) {
  for (int attempt = 1;; ++attempt) {
    try {
      return ImportOnce(runs, label);
    } catch (const TStoreConflict&) {
      // Attempts count from 1, so the fifth conflict is passed on.
      if (attempt == IMPORT_ATTEMPTS) throw;
    }
  }
}

void TResultsStore::InsertResults(std::int64_t runId, const std::vector<TImportedResult>& results) {
  InsertRows(*connection_, INSERT_RESULTS, RESULT_COLUMNS_WRITTEN, results,
             [runId](std::vector<TValue>& parameters, std::size_t i, const TImportedResult& result) {
               // Positions start at 1 and keep the file's order, which History uses to sort
               // results within a run.
               parameters.insert(parameters.end(),
                                 {runId, static_cast<std::int64_t>(i + 1), result.entry, result.alignmentDigit,
                                  TextOrNull(result.verdict),
                                  result.figureKind ? TValue(std::string(FigureKindName(*result.figureKind))) : TValue(),
                                  Optional(result.score1), Optional(result.score2), Optional(result.figure),
                                  std::int64_t{result.failed ? 1 : 0}});
             });
}

// Stores the sweep row, then each contestant with its cells. It runs inside the transaction of
// ImportOnce, so a failure halfway does not leave a sweep without its cells.
bool TResultsStore::InsertSweep(const TImportedRun& run, std::int64_t machineId, const std::string& importedAt) {
  const TSweepFigures& figures = run.sweep;
  const std::vector<TRow> inserted = connection_->Query(
      "INSERT INTO sweeps (machine_id, content_hash, source_file, program, version, compiler_settings, os, cpu, "
      "cpu_extensions, date_text, run_time, imported_at, repetitions, cold_bytes, last_level_cache_bytes, "
      "read_loop_loads) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16) "
      "ON CONFLICT (content_hash) DO NOTHING RETURNING id",
      {machineId, run.contentHash, run.sourceFile, run.program, run.version, run.compilerSettings, run.os, run.cpu,
       run.cpuExtensions, run.dateText, run.runTime ? TValue(*run.runTime) : TValue(), importedAt,
       figures.repetitions, Optional(figures.coldBytes), Optional(figures.lastLevelCacheBytes),
       TextOrNull(figures.readLoopLoads)});
  // RETURNING gives no row when the content hash was there already. The contestants and cells came
  // in with that earlier row, so adding them again would duplicate them.
  if (inserted.empty()) return false;
  const std::int64_t sweepId = IntegerOf(inserted[0][0]);
  for (std::size_t i = 0; i < figures.contestants.size(); ++i) {
    const TSweepContestantFigures& contestant = figures.contestants[i];
    // This number ties cells to their contestant: it goes into sweep_cells.contestant, and Sweeps
    // turns it back into an index.
    const auto position = static_cast<std::int64_t>(i + 1);
    connection_->Query(
        "INSERT INTO sweep_contestants (sweep_id, position, name, role, failure) VALUES (?1, ?2, ?3, ?4, ?5)",
        {sweepId, position, contestant.name, contestant.role, TextOrNull(contestant.failure)});
    InsertRows(*connection_, INSERT_SWEEP_CELLS, SWEEP_CELL_COLUMNS_WRITTEN, contestant.cells,
               [&](std::vector<TValue>& parameters, std::size_t, const TSweepCell& cell) {
                 // The share's three columns are null together or filled together, so Sweeps need
                 // test only the median.
                 const auto& share = cell.shareOfReadBandwidth;
                 parameters.insert(parameters.end(),
                                   {sweepId, position, cell.sizeBytes, cell.kind, cell.state,
                                    cell.gigabytesPerSecond.median, cell.gigabytesPerSecond.low,
                                    cell.gigabytesPerSecond.high, cell.nsPerCall.median, cell.nsPerCall.low,
                                    cell.nsPerCall.high, share ? TValue(share->median) : TValue(),
                                    share ? TValue(share->low) : TValue(), share ? TValue(share->high) : TValue()});
               });
  }
  return true;
}

TImportOutcome TResultsStore::ImportOnce(const std::vector<TImportedRun>& runs, const std::string& label) {
  TWriteTransaction transaction(*connection_, false);
  // Taken once, so all runs of the file carry the same import time.
  const std::string importedAt = platform::LocalDateTimeIso8601();
  // Machines first, in one order for every importer, so that two
  // importers never wait for each other's machines.
  std::vector<const TImportedRun*> byMachine;
  // Sorts pointers, because the runs themselves must go in later in the file's order.
  for (const TImportedRun& run : runs) byMachine.push_back(&run);
  std::stable_sort(byMachine.begin(), byMachine.end(), [&label](const TImportedRun* a, const TImportedRun* b) {
    return MachineKey(*a, label) < MachineKey(*b, label);
  });
  // Filled for every run's key before the second loop, so the at() calls there find their machine.
  std::map<std::string, std::int64_t> machineIds;
  for (const TImportedRun* run : byMachine) {
    const std::string key = MachineKey(*run, label);
    // Several runs of one machine cost one lookup.
    if (!machineIds.contains(key)) machineIds[key] = MachineId(*run, label);
  }

  TImportOutcome outcome;
  for (const TImportedRun& run : runs) {
    if (run.kind == TRunKind::Sweep) {
      // The conditional yields the counter itself, not a copy, so the increment lands in outcome.
      ++(InsertSweep(run, machineIds.at(MachineKey(run, label)), importedAt) ? outcome.addedRuns : outcome.knownRuns);
      continue;
    }
    const std::vector<TRow> inserted = connection_->Query(
        "INSERT INTO runs (machine_id, content_hash, kind, source_file, block_number, program, version, "
        "compiler_settings, os, cpu, cpu_extensions, date_text, run_time, imported_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) "
        "ON CONFLICT (content_hash) DO NOTHING RETURNING id",
        {machineIds.at(MachineKey(run, label)), run.contentHash, std::string(RunKindName(run.kind)), run.sourceFile,
         std::int64_t{run.blockNumber}, run.program, run.version, run.compilerSettings, run.os, run.cpu,
         run.cpuExtensions, run.dateText, run.runTime ? TValue(*run.runTime) : TValue(), importedAt});
    // The hash is stored already, along with its results, so those are skipped too. A block
    // repeated within the same file also ends here: the first is added, the second counts as
    // known.
    if (inserted.empty()) {
      ++outcome.knownRuns;
      continue;
    }
    InsertResults(IntegerOf(inserted[0][0]), run.results);
    ++outcome.addedRuns;
  }
  // An exception anywhere above skips this commit, which is what makes the import all or nothing.
  transaction.Commit();
  return outcome;
}

std::vector<TStoredMachine> TResultsStore::Machines() {
  std::vector<TStoredMachine> machines;
  // The LEFT JOIN keeps a machine without runs, with counts of 0. UNION ALL matters: a plain UNION
  // would merge two runs of the same machine, kind and time, and the counts would come out too
  // low. Times are compared as text, and the ISO form sorts in time order.
  connection_->QueryEach(
      "SELECT machines.id, machines.label, machines.processor_class, machines.target_class, machines.cpu_name, "
      "SUM(CASE WHEN made.kind = 'validation' THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN made.kind = 'benchmark' THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN made.kind = 'sweep' THEN 1 ELSE 0 END), MIN(made.at), MAX(made.at) "
      "FROM machines LEFT JOIN (SELECT machine_id, kind, COALESCE(run_time, date_text) AS at FROM runs "
      "UNION ALL SELECT machine_id, 'sweep', COALESCE(run_time, date_text) FROM sweeps) AS made "
      "ON made.machine_id = machines.id "
      "GROUP BY machines.id, machines.label, machines.processor_class, machines.target_class, machines.cpu_name "
      "ORDER BY machines.processor_class, machines.label, machines.cpu_name, machines.id",
      {}, [&machines](const TRow& row) {
        TStoredMachine machine;
        machine.id = IntegerOf(row[0]);
        machine.label = TextOf(row[1]);
        machine.processorClass = TextOf(row[2]);
        machine.targetClass = TextOf(row[3]);
        machine.cpuName = TextOf(row[4]);
        machine.validationRuns = static_cast<int>(IntegerOf(row[5]));
        machine.benchmarkRuns = static_cast<int>(IntegerOf(row[6]));
        machine.sweeps = static_cast<int>(IntegerOf(row[7]));
        machine.firstRun = TextOf(row[8]);
        machine.lastRun = TextOf(row[9]);
        machines.push_back(std::move(machine));
      });
  return machines;
}

std::vector<TFigureSample> TResultsStore::Figures(TFigureKind kind) {
  std::vector<TFigureSample> samples;
  // One sample serves all rows: each row sets every field, and push_back copies it.
  TFigureSample sample;
  connection_->QueryEach(
      "SELECT runs.machine_id, results.entry, results.figure FROM results JOIN runs ON runs.id = results.run_id "
      "WHERE runs.kind = 'benchmark' AND results.figure_kind = ?1 AND results.failed = 0 AND results.figure IS NOT NULL",
      {std::string(FigureKindName(kind))}, [&](const TRow& row) {
        sample.machineId = IntegerOf(row[0]);
        sample.entry = TextOf(row[1]);
        // The query leaves out null figures, so the 0 does not stand in for a missing one.
        sample.figure = NumberOf(row[2]).value_or(0);
        samples.push_back(sample);
      });
  return samples;
}

std::vector<TMachineVerdict> TResultsStore::Verdicts() {
  std::vector<TMachineVerdict> verdicts;
  // MAX over the 0 or 1 in failed means one failure outweighs any number of passes: 0, 1, 0 gives
  // 1.
  connection_->QueryEach(
      "SELECT runs.machine_id, results.entry, MAX(results.failed) FROM results JOIN runs ON runs.id = results.run_id "
      "WHERE runs.kind = 'validation' AND results.verdict IS NOT NULL GROUP BY runs.machine_id, results.entry "
      "ORDER BY runs.machine_id, results.entry",
      {}, [&verdicts](const TRow& row) {
        verdicts.push_back({IntegerOf(row[0]), TextOf(row[1]), IntegerOf(row[2]) != 0});
      });
  return verdicts;
}

std::vector<TStoredResult> TResultsStore::History(const std::string& entry) {
  std::vector<TStoredResult> results;
  // Runs of the same time are ordered by id, then results by position, so the order is the same at
  // every call.
  connection_->QueryEach(std::string(RESULT_COLUMNS) +
                             "WHERE results.entry = ?1 ORDER BY COALESCE(runs.run_time, runs.date_text), runs.id, "
                             "results.position",
                         {entry}, [&results](const TRow& row) { results.push_back(ResultOf(row)); });
  return results;
}

// Builds the sweeps in three passes: the sweeps, then their contestants, then the cells. Each pass
// needs the one before it, since it looks up the element it adds to.
std::vector<TStoredSweep> TResultsStore::Sweeps() {
  std::vector<TStoredSweep> sweeps;
  // Maps a sweep's id to its index. An index stays right while the vector grows, where a pointer
  // would not.
  std::map<std::int64_t, std::size_t> byId;
  connection_->QueryEach(
      "SELECT id, machine_id, COALESCE(run_time, date_text), version, source_file, repetitions, cold_bytes, "
      "last_level_cache_bytes, read_loop_loads FROM sweeps ORDER BY COALESCE(run_time, date_text), id",
      {}, [&](const TRow& row) {
        TStoredSweep sweep;
        sweep.id = IntegerOf(row[0]);
        sweep.machineId = IntegerOf(row[1]);
        sweep.runTime = TextOf(row[2]);
        sweep.version = TextOf(row[3]);
        sweep.sourceFile = TextOf(row[4]);
        sweep.figures.repetitions = IntegerOf(row[5]);
        sweep.figures.coldBytes = OptionalInteger(row[6]);
        sweep.figures.lastLevelCacheBytes = OptionalInteger(row[7]);
        sweep.figures.readLoopLoads = TextOf(row[8]);
        // Must come before the push_back: the size is then the index the new sweep will get, and
        // its id is read before the move.
        byId[sweep.id] = sweeps.size();
        sweeps.push_back(std::move(sweep));
      });
  // Contestants and cells in the order of their file: positions count from 1.
  connection_->QueryEach("SELECT sweep_id, name, role, failure FROM sweep_contestants ORDER BY sweep_id, position", {},
                         [&](const TRow& row) {
                           sweeps[byId.at(IntegerOf(row[0]))].figures.contestants.push_back(
                               {TextOf(row[1]), TextOf(row[2]), TextOf(row[3]), {}});
                         });
  connection_->QueryEach(
      "SELECT sweep_id, contestant, size_bytes, pattern_kind, state, gbps_median, gbps_low, gbps_high, ns_median, "
      "ns_low, ns_high, share_median, share_low, share_high FROM sweep_cells "
      "ORDER BY sweep_id, contestant, size_bytes, pattern_kind, state",
      {}, [&](const TRow& row) {
        TSweepCell cell;
        cell.sizeBytes = IntegerOf(row[2]);
        cell.kind = TextOf(row[3]);
        cell.state = TextOf(row[4]);
        cell.gigabytesPerSecond = MedianIntervalOf(row, 5);
        cell.nsPerCall = MedianIntervalOf(row, 8);
        // Without this test a missing share would turn into an interval of zeros.
        if (NumberOf(row[11])) cell.shareOfReadBandwidth = MedianIntervalOf(row, 11);
        std::vector<TSweepContestantFigures>& contestants = sweeps[byId.at(IntegerOf(row[0]))].figures.contestants;
        // Position 1 is index 0. The contestants were added in order of position, so the index
        // fits, and at() throws on a number outside the list.
        contestants.at(static_cast<std::size_t>(IntegerOf(row[1]) - 1)).cells.push_back(std::move(cell));
      });
  return sweeps;
}

}  // namespace quarvel::store
