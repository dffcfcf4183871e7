/*
 * Imports validation, benchmark and sweep runs into a SQL database and reads them back as plain
 * structs. An import goes from ImportFiles through ImportBatch or ImportFile to ImportRuns, which
 * drops runs already stored by their content hash, settles the machines and then writes runs and
 * results. The write transaction belongs to the callers of ImportRuns; they repeat it on a
 * conflict and refresh the entry medians once it is committed. The readers bind values as
 * parameters and pass stored text through Shown before handing it out. The methods share one
 * connection, and the constructor must first have migrated the schema or checked its version.
 */
#include "store/ResultsStore.h"

#include <algorithm>
#include <map>

#include "platform/IsoTime.h"
#include "store/EntryMedians.h"
#include "store/ImportChecks.h"
#include "store/RunFacts.h"
#include "store/Schema.h"
#include "store/StoreText.h"

namespace quarvel::store {
namespace {

// A transaction the server ended for a deadlock with another importer is
// run again, up to this many times.
constexpr int IMPORT_ATTEMPTS = 5;

// A transaction of an import holds files up to this many results (or
// this many files): few commits, each of a size a server takes at once.
constexpr std::size_t RESULTS_PER_TRANSACTION = 20000;
constexpr std::size_t FILES_PER_TRANSACTION = 200;

// ResultOf reads these columns by number, so a column added or moved here must be followed there.
// The text ends after the join, and History appends its own WHERE and ORDER BY.
constexpr const char* RESULT_COLUMNS =
    "SELECT runs.machine_id, runs.id, runs.kind, runs.run_instant, runs.date_text, runs.version, "
    "results.entry, results.alignment_digit, results.verdict, results.figure_kind, results.score1, results.score2, "
    "results.figure, results.failed, results.figure_low, results.figure_high, results.rounds, "
    "runs.noise_warnings FROM results JOIN runs ON runs.id = results.run_id ";

// A stored text as it may be shown (store/StoreText.h).
std::string Shown(const TValue& value) { return ShownText(TextOf(value)); }

// A run's time as shown: its UTC instant, or the file's date text.
std::string RunTimeText(const TValue& instant, const TValue& dateText) {
  // A null instant means that no UTC time could be worked out for the run, so the date text from
  // its file is all there is to show.
  if (std::holds_alternative<std::monostate>(instant)) return Shown(dateText);
  return UtcIsoText(IntegerOf(instant));
}

// An absent number becomes the empty TValue, which is stored as NULL; a measured 0 therefore stays
// distinct from no measurement.
TValue Optional(const std::optional<double>& value) { return value ? TValue(*value) : TValue(); }

// Empty text is stored as NULL, so that queries can tell it by IS NULL. Verdicts relies on this to
// pass over results without a verdict.
TValue TextOrNull(const std::string& text) { return text.empty() ? TValue() : TValue(text); }

// Rows go in with one statement per this many: a round trip to a server
// per row would cost more than the rows themselves.
constexpr std::size_t ROWS_PER_STATEMENT = 256;

// The order of these columns is the order in which InsertResults appends its values. The values
// are bound by position alone, so a mismatch would put figures into the wrong columns.
constexpr const char* INSERT_RESULTS =
    "INSERT INTO results (run_id, position, entry, alignment_digit, verdict, figure_kind, score1, score2, figure, "
    "failed, figure_low, figure_high, rounds) VALUES ";
// Must equal the number of columns named above and of values appended per row, because the
// placeholders are counted from it. A full statement has 256 * 13 = 3328 parameters, which matters
// to a server that limits them.
constexpr std::size_t RESULT_COLUMNS_WRITTEN = 13;

// InsertSweep appends its values in this order. Each group of three runs median, low, high, as
// MedianIntervalOf expects when the cells are read back.
constexpr const char* INSERT_SWEEP_CELLS =
    "INSERT INTO sweep_cells (sweep_id, contestant, size_bytes, pattern_kind, state, gbps_median, gbps_low, "
    "gbps_high, ns_median, ns_low, ns_high, share_median, share_low, share_high) VALUES ";
// Must match the column list above; a full statement of cells has 256 * 14 = 3584 parameters.
constexpr std::size_t SWEEP_CELL_COLUMNS_WRITTEN = 14;

// Insert (the statement up to VALUES) followed by "(?1, ... ?N), (?N+1,
// ...), ..." for that many rows of that many columns; the text depends on
// the counts alone, never on a value.
const std::string& MultiRowInsert(const char* insert, std::size_t columns, std::size_t rows) {
  // Written once per statement and row count: most inserts are of full
  // batches, and their text is long.
  static thread_local std::map<std::pair<const char*, std::size_t>, std::string> written;
  // The key is the address of the insert text, not its content, so callers must pass one of the
  // constants above and not a temporary string. The column count is not in the key, so a given
  // insert must come with the same count every time. The returned reference stays good because a
  // std::map does not move its elements.
  std::string& sql = written[{insert, rows}];
  if (!sql.empty()) return sql;
  sql = insert;
  for (std::size_t row = 0; row < rows; ++row) {
    sql += row == 0 ? "(" : ", (";
    // Numbers run on from row to row: with 13 columns, row 0 takes ?1 to ?13 and row 1 starts at 1
    // * 13 + 1 = ?14.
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
  // 600 rows go in as statements of 256, 256 and 88. With no rows the loop does not run, so no
  // INSERT with an empty VALUES list is sent.
  for (std::size_t first = 0; first < rows.size(); first += ROWS_PER_STATEMENT) {
    const std::size_t count = std::min(ROWS_PER_STATEMENT, rows.size() - first);
    parameters.clear();
    // Append gets the index within the whole vector, not within the batch, so positions derived
    // from it keep counting across statements.
    for (std::size_t i = first; i < first + count; ++i) append(parameters, i, rows[i]);
    connection.Query(MultiRowInsert(insert, columns, count), parameters);
  }
}

// Reads three neighbouring columns as median, low and high. NULL becomes 0 here, so a caller that
// must tell a missing interval from a zero one has to test the column first, as Sweeps does for
// the share.
TMedianInterval MedianIntervalOf(const TRow& row, std::size_t first) {
  return {NumberOf(row[first]).value_or(0), NumberOf(row[first + 1]).value_or(0), NumberOf(row[first + 2]).value_or(0)};
}

std::optional<std::int64_t> OptionalInteger(const TValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
  return IntegerOf(value);
}

TValue Optional(const std::optional<std::int64_t>& value) { return value ? TValue(*value) : TValue(); }

// The text that decides which runs belong to one machine. With a label, the processor's name plays
// no part: label "lab" and class "c" give "label:lab|c" for any cpu. The class is in both forms,
// so one label used on two classes makes two machines. The prefixes keep a label apart from an
// equal processor name. Changing the format would make stored machines unknown to later imports.
std::string MachineKey(const TImportedRun& run, const std::string& label) {
  if (!label.empty()) return "label:" + label + "|" + run.processorClass;
  return "cpu:" + run.processorClass + "|" + CpuNameOf(run.cpu);
}

// The reverse of FigureKindName, found by comparing with each kind's name, so the two cannot drift
// apart. A new kind must be added to this list; until then its stored name gives nothing.
std::optional<TFigureKind> FigureKindNamed(const std::string& name) {
  for (const TFigureKind kind : {TFigureKind::Score, TFigureKind::TimePerCallNs})
    if (name == FigureKindName(kind)) return kind;
  return std::nullopt;
}

// Turns one row of RESULT_COLUMNS into a result; the indexes are the places in that list, 0 to 17.
TStoredResult ResultOf(const TRow& row) {
  TStoredResult result;
  result.machineId = IntegerOf(row[0]);
  result.runId = IntegerOf(row[1]);
  // Two kinds are enough here, because ImportRuns puts sweeps into a table of their own and they
  // do not reach the runs table.
  result.kind = Shown(row[2]) == "validation" ? TRunKind::Validation : TRunKind::Benchmark;
  result.runTime = RunTimeText(row[3], row[4]);
  result.runInstant = OptionalInteger(row[3]);
  result.version = Shown(row[5]);
  result.entry = Shown(row[6]);
  result.alignmentDigit = Shown(row[7]);
  result.verdict = Shown(row[8]);
  result.figureKind = FigureKindNamed(Shown(row[9]));
  result.score1 = NumberOf(row[10]);
  result.score2 = NumberOf(row[11]);
  result.figure = NumberOf(row[12]);
  result.failed = IntegerOf(row[13]) != 0;
  result.figureLow = NumberOf(row[14]);
  result.figureHigh = NumberOf(row[15]);
  result.rounds = OptionalInteger(row[16]);
  // Any stored warning marks the run as noisy. This works because WarningsOf writes NULL, not
  // empty text, for a run without warnings.
  result.noisy = !std::holds_alternative<std::monostate>(row[17]);
  return result;
}

// Gives NULL both for a run without a time and for a time that yields no UTC instant. Such a run
// is still stored; it sorts last in History and Sweeps and is shown with its date text.
TValue InstantOf(const TImportedRun& run) {
  if (!run.runTime) return {};
  const std::optional<std::int64_t> instant = UtcInstantOf(*run.runTime);
  return instant ? TValue(*instant) : TValue();
}

// Joins the warnings with line breaks into one column, so "a" and "b" become two lines. No
// warnings give NULL, which the readers take to mean a quiet run.
TValue WarningsOf(const TImportedRun& run) {
  if (run.noiseWarnings.empty()) return {};
  std::string joined;
  for (const std::string& warning : run.noiseWarnings) joined += (joined.empty() ? "" : "\n") + warning;
  return joined;
}

}  // namespace

// These names are stored in runs.kind and stand as literals in the queries below, so a changed
// name would no longer match the stored rows. Benchmark leaves the switch to reach the last
// return, which gives every path a value.
const char* RunKindName(TRunKind kind) {
  switch (kind) {
    case TRunKind::Validation: return "validation";
    case TRunKind::Sweep: return "sweep";
    case TRunKind::Benchmark: break;
  }
  return "benchmark";
}

// The name is stored with each result and bound again by Figures to select them, so it must stay
// as it is for stored rows to be found.
const char* FigureKindName(TFigureKind kind) { return kind == TFigureKind::Score ? "score" : "time_per_call_ns"; }

std::string TStoredMachine::DisplayName() const { return label.empty() ? cpuName : label; }

// Cuts the clock speed out of a processor description, from the last ", " before " MHz" to the end
// of " MHz" (four characters). "Chip A, 2400 MHz, 8 cores" becomes "Chip A, 8 cores". Text without
// either mark is returned unchanged. MachineKey uses the result, so runs that report different
// speeds of one processor still share a machine.
std::string CpuNameOf(const std::string& cpu) {
  const std::size_t mhz = cpu.find(" MHz");
  if (mhz == std::string::npos) return cpu;
  const std::size_t comma = cpu.rfind(", ", mhz);
  if (comma == std::string::npos) return cpu;
  return cpu.substr(0, comma) + cpu.substr(mhz + 4);
}

TResultsStore::TResultsStore(std::unique_ptr<IStoreConnection> connection, TOpenMode mode)
    : connection_(std::move(connection)) {
  // Every mode but ReadOnly brings the schema up to date first, so the queries below can count on
  // the latest tables and columns.
  if (mode != TOpenMode::ReadOnly) {
    MigrateStore(*connection_);
    return;
  }
  // A read-only store must not be changed, so instead of migrating, it is accepted only at exactly
  // the latest version. Version 0 is tested first, to give an empty store its own message rather
  // than that of an earlier program.
  const int version = SchemaVersionOf(*connection_);
  if (version == 0) throw TStoreError("the results store is empty (import files into it first)");
  if (version > LatestSchemaVersion())
    throw TStoreError("the results store has schema version " + std::to_string(version) +
                      ", later than this program knows (" + std::to_string(LatestSchemaVersion()) +
                      "); use a later quarvel-cli with it");
  if (version < LatestSchemaVersion())
    throw TStoreError("the results store has schema version " + std::to_string(version) + " of an earlier program; " +
                      "\"quarvel-cli store import\" brings it up to version " +
                      std::to_string(LatestSchemaVersion()) + " (commands that only read change nothing)");
}

// Finds the machine's row or makes it, and returns its id. An existing row is left as it is, so
// the label, classes and processor name of the first import stay.
std::int64_t TResultsStore::MachineId(const TImportedRun& run, const std::string& label) {
  const std::string key = MachineKey(run, label);
  connection_->Query(
      "INSERT INTO machines (machine_key, label, processor_class, target_class, cpu_name) VALUES (?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT (machine_key) DO NOTHING",
      {key, TextOrNull(label), run.processorClass, run.targetClass, CpuNameOf(run.cpu)});
  // The id is read by a second query because an insert that meets an existing key does nothing and
  // would return no row.
  const std::vector<TRow> rows = connection_->Query("SELECT id FROM machines WHERE machine_key = ?1", {key});
  if (rows.empty()) throw TStoreError("the machine " + key + " vanished from the results store while importing");
  return IntegerOf(rows[0][0]);
}

// Imports one file in a transaction of its own: either all its new runs are stored or none. The
// checks stand before the loop, since their result would be the same on every attempt.
TImportOutcome TResultsStore::ImportFile(const std::vector<TImportedRun>& runs, const std::string& label) {
  CheckImportedRuns(runs);
  for (int attempt = 1;; ++attempt) {
    try {
      TWriteTransaction transaction(*connection_, false);
      // Made anew for each attempt, so that it holds only machines touched by the attempt that is
      // committed.
      std::set<std::int64_t> touched;
      const TImportOutcome outcome = ImportRuns(runs, label, touched);
      transaction.Commit();
      RefreshEntryMedians(*connection_, touched);
      return outcome;
    } catch (const TStoreConflict&) {
      // Attempts count from 1, so the fifth conflict goes to the caller; before that the loop
      // starts over with a new transaction.
      if (attempt == IMPORT_ATTEMPTS) throw;
    }
  }
}

// One file on its way through a batch. The index is the caller's number for it, used to read it
// and to report it. A non-empty leftOut in the outcome means the file is not to be imported, and
// later steps skip it.
struct TResultsStore::TPendingFile {
  std::size_t index = 0;
  std::vector<TImportedRun> runs;
  TFileOutcome outcome;
};

// Reads files into batches, stores each batch in one transaction and calls done once per file, in
// index order, after its fate is settled. A file that cannot be read or stored is reported through
// leftOut, while a failure of the store itself ends the import with an exception.
void TResultsStore::ImportFiles(std::size_t count, const std::function<std::vector<TImportedRun>(std::size_t)>& read,
                                const std::string& label,
                                const std::function<void(std::size_t, const TFileOutcome&)>& done) {
  for (std::size_t next = 0; next < count;) {
    std::vector<TPendingFile> batch;
    std::size_t results = 0;
    // Both limits are tested before the next file is read, so the last file may carry a batch past
    // the limit: at 19999 results one more file is taken, whatever its size. A single file is thus
    // never split.
    while (next < count && batch.size() < FILES_PER_TRANSACTION && results < RESULTS_PER_TRANSACTION) {
      TPendingFile& file = batch.emplace_back();
      file.index = next++;
      try {
        file.runs = read(file.index);
        CheckImportedRuns(file.runs);
      } catch (const TImportError& error) {
        // The runs may have been read and then refused by the check; dropping them keeps them out
        // of the batch's result count.
        file.runs.clear();
        file.outcome.leftOut = error.what();
      }
      // A sweep counts by its contestants, not by its cells, so it weighs less here than the rows
      // it writes.
      for (const TImportedRun& run : file.runs) results += run.results.size() + run.sweep.contestants.size();
    }
    std::set<std::int64_t> touched;
    try {
      ImportBatch(batch, label, touched);
    } catch (const TStoreError&) {
      // The store failed beyond one file: each file on its own, so that
      // every good one before the failure is kept and the failure is named.
      for (TPendingFile& file : batch) {
        // Files already left out keep their reason and are only reported. ImportFile may throw,
        // which ends the import, but by then done has been called for the files before.
        if (file.outcome.leftOut.empty()) file.outcome.outcome = ImportFile(file.runs, label);
        done(file.index, file.outcome);
      }
      // ImportFile has refreshed the medians of each file it stored, so the refresh below is not
      // needed.
      continue;
    }
    // Files are reported only after the batch is committed, so none is announced as stored and
    // then undone.
    for (const TPendingFile& file : batch) done(file.index, file.outcome);
    RefreshEntryMedians(*connection_, touched);
  }
}

// Stores the batch in one transaction with a savepoint around each file, so that a file the store
// refuses loses only its own rows. On a conflict the whole transaction is run again.
void TResultsStore::ImportBatch(std::vector<TPendingFile>& files, const std::string& label,
                                std::set<std::int64_t>& touched) {
  for (int attempt = 1;; ++attempt) {
    try {
      TWriteTransaction transaction(*connection_, false);
      // The rows of an earlier attempt are gone, so the machines it touched must not count.
      touched.clear();
      for (TPendingFile& file : files) {
        // This also skips a file that the store refused in an earlier attempt; it is not tried
        // again.
        if (!file.outcome.leftOut.empty()) continue;
        connection_->Execute("SAVEPOINT file");
        try {
          file.outcome.outcome = ImportRuns(file.runs, label, touched);
        } catch (const TStoreConflict&) {
          // A conflict concerns the whole transaction, so it must get past the handler below,
          // which would only leave out this one file.
          throw;
        } catch (const TStoreError& error) {
          // Rolling back to a savepoint undoes the rows but keeps the savepoint itself, so the
          // RELEASE below is needed on this path as well as after success.
          connection_->Execute("ROLLBACK TO SAVEPOINT file");
          file.outcome.leftOut = std::string(error.what()) + " (while importing " +
                                 (file.runs.empty() ? std::string("it") : file.runs[0].sourceFile) + ")";
        }
        connection_->Execute("RELEASE SAVEPOINT file");
      }
      transaction.Commit();
      return;
    } catch (const TStoreConflict&) {
      if (attempt == IMPORT_ATTEMPTS) throw;
      // The counts belong to rows that were undone. A file left out in the next attempt would
      // otherwise still report them as added.
      for (TPendingFile& file : files) file.outcome.outcome = {};
    }
  }
}

// Returns which of the runs' hashes are stored already, looking for sweeps in the sweeps table and
// for other runs in runs. The answer can go out of date when another importer commits, so the
// inserts still handle a hash that exists.
std::set<std::string> TResultsStore::StoredHashes(const std::vector<TImportedRun>& runs) {
  std::set<std::string> stored;
  for (const char* table : {"runs", "sweeps"}) {
    std::vector<TValue> hashes;
    for (const TImportedRun& run : runs)
      if ((run.kind == TRunKind::Sweep) == (std::string_view(table) == "sweeps")) hashes.emplace_back(run.contentHash);
    // Asks for at most 256 hashes at once, so 300 take two queries, of 256 and 44. The
    // placeholders start again at ?1 in each.
    for (std::size_t first = 0; first < hashes.size(); first += ROWS_PER_STATEMENT) {
      const std::size_t count = std::min(ROWS_PER_STATEMENT, hashes.size() - first);
      std::string sql = std::string("SELECT content_hash FROM ") + table + " WHERE content_hash IN (";
      for (std::size_t i = 1; i <= count; ++i) sql += (i == 1 ? "?" : ", ?") + std::to_string(i);
      connection_->QueryEach(sql + ")", {hashes.begin() + static_cast<std::ptrdiff_t>(first),
                                         hashes.begin() + static_cast<std::ptrdiff_t>(first + count)},
                             [&stored](const TRow& row) { stored.insert(TextOf(row[0])); });
    }
  }
  return stored;
}

// Positions count from 1 in the order of the file, and History sorts by them within a run.
void TResultsStore::InsertResults(std::int64_t runId, const std::vector<TImportedResult>& results) {
  InsertRows(*connection_, INSERT_RESULTS, RESULT_COLUMNS_WRITTEN, results,
             [runId](std::vector<TValue>& parameters, std::size_t i, const TImportedResult& result) {
               parameters.insert(parameters.end(),
                                 {runId, static_cast<std::int64_t>(i + 1), result.entry, result.alignmentDigit,
                                  TextOrNull(result.verdict),
                                  result.figureKind ? TValue(std::string(FigureKindName(*result.figureKind))) : TValue(),
                                  Optional(result.score1), Optional(result.score2), Optional(result.figure),
                                  std::int64_t{result.failed ? 1 : 0}, Optional(result.figureLow),
                                  Optional(result.figureHigh), Optional(result.rounds)});
             });
}

// Stores a sweep with its contestants and cells, and returns false, writing nothing, if its hash
// is already there.
bool TResultsStore::InsertSweep(const TImportedRun& run, std::int64_t machineId, const std::string& importedAt) {
  const TSweepFigures& figures = run.sweep;
  const std::vector<TRow> inserted = connection_->Query(
      "INSERT INTO sweeps (machine_id, content_hash, source_file, program, version, compiler_settings, os, cpu, "
      "cpu_extensions, date_text, run_time, imported_at, repetitions, cold_bytes, last_level_cache_bytes, "
      "read_loop_loads, run_instant) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
      "?17) ON CONFLICT (content_hash) DO NOTHING RETURNING id",
      {machineId, run.contentHash, run.sourceFile, run.program, run.version, run.compilerSettings, run.os, run.cpu,
       run.cpuExtensions, run.dateText, run.runTime ? TValue(*run.runTime) : TValue(), importedAt,
       figures.repetitions, Optional(figures.coldBytes), Optional(figures.lastLevelCacheBytes),
       TextOrNull(figures.readLoopLoads), InstantOf(run)});
  // With DO NOTHING, RETURNING gives a row only for a sweep really inserted, so no row means it
  // was known.
  if (inserted.empty()) return false;
  const std::int64_t sweepId = IntegerOf(inserted[0][0]);
  for (std::size_t i = 0; i < figures.contestants.size(); ++i) {
    const TSweepContestantFigures& contestant = figures.contestants[i];
    // Cells refer to their contestant by this number, and Sweeps uses it less one as an index, so
    // positions must start at 1 and have no gaps.
    const auto position = static_cast<std::int64_t>(i + 1);
    connection_->Query(
        "INSERT INTO sweep_contestants (sweep_id, position, name, role, failure) VALUES (?1, ?2, ?3, ?4, ?5)",
        {sweepId, position, contestant.name, contestant.role, TextOrNull(contestant.failure)});
    InsertRows(*connection_, INSERT_SWEEP_CELLS, SWEEP_CELL_COLUMNS_WRITTEN, contestant.cells,
               [&](std::vector<TValue>& parameters, std::size_t, const TSweepCell& cell) {
                 // A cell without a share gets NULL in all three share columns; Sweeps tests the
                 // first of them.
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

// Writes the new runs of one file inside the caller's transaction and counts added and known ones.
// Into touched go the machines that gained benchmark runs, whose medians the caller must refresh
// after the commit.
TImportOutcome TResultsStore::ImportRuns(const std::vector<TImportedRun>& runs, const std::string& label,
                                         std::set<std::int64_t>& touched) {
  const std::string importedAt = platform::LocalDateTimeIso8601();
  TImportOutcome outcome;
  // Only new runs name machines, so that importing stored runs again
  // (under another label) adds no machine without runs.
  std::vector<const TImportedRun*> fresh;
  const std::set<std::string> stored = StoredHashes(runs);
  for (const TImportedRun& run : runs) {
    // Only hashes stored before this call are caught here. If a file holds the same run twice,
    // both pass, and the second is counted as known when its insert meets the first.
    if (stored.contains(run.contentHash))
      ++outcome.knownRuns;
    else
      fresh.push_back(&run);
  }
  // Machines first, in one order for every importer, so that two
  // importers never wait for each other's machines.
  std::vector<const TImportedRun*> byMachine = fresh;
  // Only this copy is sorted. The list of fresh runs keeps the file's order, so ids follow it, and
  // History falls back on ids when instants are equal or missing.
  std::stable_sort(byMachine.begin(), byMachine.end(), [&label](const TImportedRun* a, const TImportedRun* b) {
    return MachineKey(*a, label) < MachineKey(*b, label);
  });
  std::map<std::string, std::int64_t> machineIds;
  for (const TImportedRun* run : byMachine) {
    const std::string key = MachineKey(*run, label);
    if (!machineIds.contains(key)) machineIds[key] = MachineId(*run, label);
  }

  for (const TImportedRun* fresher : fresh) {
    const TImportedRun& run = *fresher;
    if (run.kind == TRunKind::Sweep) {
      // The condition picks which of the two counters goes up.
      ++(InsertSweep(run, machineIds.at(MachineKey(run, label)), importedAt) ? outcome.addedRuns : outcome.knownRuns);
      continue;
    }
    const std::vector<TRow> inserted = connection_->Query(
        "INSERT INTO runs (machine_id, content_hash, kind, source_file, block_number, program, version, "
        "compiler_settings, os, cpu, cpu_extensions, date_text, run_time, imported_at, run_instant, noise_floor, "
        "core_shared, noise_warnings) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18) "
        "ON CONFLICT (content_hash) DO NOTHING RETURNING id",
        {machineIds.at(MachineKey(run, label)), run.contentHash, std::string(RunKindName(run.kind)), run.sourceFile,
         std::int64_t{run.blockNumber}, run.program, run.version, run.compilerSettings, run.os, run.cpu,
         run.cpuExtensions, run.dateText, run.runTime ? TValue(*run.runTime) : TValue(), importedAt, InstantOf(run),
         Optional(run.noiseFloor), Optional(run.coreShared), WarningsOf(run)});
    // The hash was stored already, by this file or another importer. Its results are there too, so
    // inserting them again would double them.
    if (inserted.empty()) {
      ++outcome.knownRuns;
      continue;
    }
    InsertResults(IntegerOf(inserted[0][0]), run.results);
    if (run.kind == TRunKind::Benchmark) touched.insert(machineIds.at(MachineKey(run, label)));
    ++outcome.addedRuns;
  }
  return outcome;
}

// Counts each machine's runs and sweeps and finds its first and last run. The left join keeps
// machines without any, whose sums are 0 through the ELSE branches. UNION ALL matters: a plain
// UNION would merge two runs of one kind and instant into one.
std::vector<TStoredMachine> TResultsStore::Machines() {
  std::vector<TStoredMachine> machines;
  connection_->QueryEach(
      "SELECT machines.id, machines.label, machines.processor_class, machines.target_class, machines.cpu_name, "
      "SUM(CASE WHEN made.kind = 'validation' THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN made.kind = 'benchmark' THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN made.kind = 'sweep' THEN 1 ELSE 0 END), MIN(made.at), MAX(made.at) "
      "FROM machines LEFT JOIN (SELECT machine_id, kind, run_instant AS at FROM runs "
      "UNION ALL SELECT machine_id, 'sweep', run_instant FROM sweeps) AS made "
      "ON made.machine_id = machines.id "
      "GROUP BY machines.id, machines.label, machines.processor_class, machines.target_class, machines.cpu_name "
      "ORDER BY machines.processor_class, machines.label, machines.cpu_name, machines.id",
      {}, [&machines](const TRow& row) {
        TStoredMachine machine;
        machine.id = IntegerOf(row[0]);
        machine.label = Shown(row[1]);
        machine.processorClass = Shown(row[2]);
        machine.targetClass = Shown(row[3]);
        machine.cpuName = Shown(row[4]);
        machine.validationRuns = static_cast<int>(IntegerOf(row[5]));
        machine.benchmarkRuns = static_cast<int>(IntegerOf(row[6]));
        machine.sweeps = static_cast<int>(IntegerOf(row[7]));
        // MIN and MAX pass over NULL instants and are NULL only if no run has one; the time is
        // then left unset.
        if (NumberOf(row[8])) machine.firstRun = UtcIsoText(IntegerOf(row[8]));
        if (NumberOf(row[9])) machine.lastRun = UtcIsoText(IntegerOf(row[9]));
        machines.push_back(std::move(machine));
      });
  return machines;
}

// Returns one sample per stored figure, not yet combined. Failed results and those without a
// figure are left out, so the fallback 0 below is not reached.
std::vector<TFigureSample> TResultsStore::Figures(TFigureKind kind) {
  std::vector<TFigureSample> samples;
  TFigureSample sample;
  connection_->QueryEach(
      "SELECT runs.machine_id, runs.id, runs.run_instant, runs.noise_warnings, results.entry, results.figure "
      "FROM results JOIN runs ON runs.id = results.run_id WHERE runs.kind = 'benchmark' AND results.figure_kind = ?1 "
      "AND results.failed = 0 AND results.figure IS NOT NULL",
      {std::string(FigureKindName(kind))}, [&](const TRow& row) {
        sample.machineId = IntegerOf(row[0]);
        sample.runId = IntegerOf(row[1]);
        sample.runInstant = OptionalInteger(row[2]);
        // A sample stands for a single run, so its count of noisy runs is 0 or 1.
        sample.noisyRuns = std::holds_alternative<std::monostate>(row[3]) ? 0 : 1;
        sample.entry = Shown(row[4]);
        sample.figure = NumberOf(row[5]).value_or(0);
        samples.push_back(sample);
      });
  return samples;
}

std::vector<TFigureSample> TResultsStore::Medians(TFigureKind kind) { return EntryMedians(*connection_, kind); }

// Lists the kinds for which at least one figure is stored. A name this program does not know is
// passed over, not raised as an error.
std::vector<TFigureKind> TResultsStore::FigureKinds() {
  std::vector<TFigureKind> kinds;
  for (const TRow& row : connection_->Query(
           "SELECT DISTINCT figure_kind FROM results WHERE figure IS NOT NULL ORDER BY figure_kind", {}))
    if (const std::optional<TFigureKind> kind = FigureKindNamed(Shown(row[0]))) kinds.push_back(*kind);
  return kinds;
}

// One failed benchmark result is enough to list an entry for a machine, and DISTINCT lists it once
// however many runs failed.
std::vector<TMachineVerdict> TResultsStore::FailedBenchmarks() {
  std::vector<TMachineVerdict> failed;
  connection_->QueryEach(
      "SELECT DISTINCT runs.machine_id, results.entry FROM results JOIN runs ON runs.id = results.run_id "
      "WHERE runs.kind = 'benchmark' AND results.failed = 1 ORDER BY runs.machine_id, results.entry",
      {}, [&failed](const TRow& row) { failed.push_back({IntegerOf(row[0]), Shown(row[1]), true}); });
  return failed;
}

// Gives one verdict per machine and entry over all validation runs. MAX makes any failure count:
// stored flags 0, 0 and 1 give failed, even if a later run passed.
std::vector<TMachineVerdict> TResultsStore::Verdicts() {
  std::vector<TMachineVerdict> verdicts;
  connection_->QueryEach(
      "SELECT runs.machine_id, results.entry, MAX(results.failed) FROM results JOIN runs ON runs.id = results.run_id "
      "WHERE runs.kind = 'validation' AND results.verdict IS NOT NULL GROUP BY runs.machine_id, results.entry "
      "ORDER BY runs.machine_id, results.entry",
      {}, [&verdicts](const TRow& row) {
        verdicts.push_back({IntegerOf(row[0]), Shown(row[1]), IntegerOf(row[2]) != 0});
      });
  return verdicts;
}

// Returns every result of one entry, from validation and benchmark runs alike, oldest first;
// without a machine id, those of all machines.
std::vector<TStoredResult> TResultsStore::History(const std::string& entry, std::optional<std::int64_t> machineId) {
  std::vector<TStoredResult> results;
  // Runs without a known instant last, in the order they were stored.
  const char* order = " ORDER BY CASE WHEN runs.run_instant IS NULL THEN 1 ELSE 0 END, runs.run_instant, runs.id, "
                      "results.position";
  const auto keep = [&results](const TRow& row) { results.push_back(ResultOf(row)); };
  if (machineId)
    connection_->QueryEach(std::string(RESULT_COLUMNS) + "WHERE results.entry = ?1 AND runs.machine_id = ?2" + order,
                           {entry, *machineId}, keep);
  else
    connection_->QueryEach(std::string(RESULT_COLUMNS) + "WHERE results.entry = ?1" + order, {entry}, keep);
  return results;
}

// Builds the sweeps in three passes: sweeps, then contestants, then cells. The order is needed,
// since each pass looks up what the one before it added.
std::vector<TStoredSweep> TResultsStore::Sweeps() {
  std::vector<TStoredSweep> sweeps;
  std::map<std::int64_t, std::size_t> byId;
  connection_->QueryEach(
      "SELECT id, machine_id, run_instant, version, source_file, repetitions, cold_bytes, "
      "last_level_cache_bytes, read_loop_loads, date_text FROM sweeps "
      "ORDER BY CASE WHEN run_instant IS NULL THEN 1 ELSE 0 END, run_instant, id",
      {}, [&](const TRow& row) {
        TStoredSweep sweep;
        sweep.id = IntegerOf(row[0]);
        sweep.machineId = IntegerOf(row[1]);
        sweep.runTime = RunTimeText(row[2], row[9]);
        sweep.version = Shown(row[3]);
        sweep.sourceFile = Shown(row[4]);
        sweep.figures.repetitions = IntegerOf(row[5]);
        sweep.figures.coldBytes = OptionalInteger(row[6]);
        sweep.figures.lastLevelCacheBytes = OptionalInteger(row[7]);
        sweep.figures.readLoopLoads = Shown(row[8]);
        // The size before the push is the index the sweep is about to get. Indexes are kept rather
        // than pointers, because the vector moves its elements as it grows.
        byId[sweep.id] = sweeps.size();
        sweeps.push_back(std::move(sweep));
      });
  // Contestants and cells in the order of their file: positions count from 1.
  connection_->QueryEach("SELECT sweep_id, name, role, failure FROM sweep_contestants ORDER BY sweep_id, position", {},
                         [&](const TRow& row) {
                           sweeps[byId.at(IntegerOf(row[0]))].figures.contestants.push_back(
                               {Shown(row[1]), Shown(row[2]), Shown(row[3]), {}});
                         });
  // Within a contestant, cells come by size, then by the names of pattern kind and state.
  connection_->QueryEach(
      "SELECT sweep_id, contestant, size_bytes, pattern_kind, state, gbps_median, gbps_low, gbps_high, ns_median, "
      "ns_low, ns_high, share_median, share_low, share_high FROM sweep_cells "
      "ORDER BY sweep_id, contestant, size_bytes, pattern_kind, state",
      {}, [&](const TRow& row) {
        TSweepCell cell;
        cell.sizeBytes = IntegerOf(row[2]);
        cell.kind = Shown(row[3]);
        cell.state = Shown(row[4]);
        cell.gigabytesPerSecond = MedianIntervalOf(row, 5);
        cell.nsPerCall = MedianIntervalOf(row, 8);
        if (NumberOf(row[11])) cell.shareOfReadBandwidth = MedianIntervalOf(row, 11);
        std::vector<TSweepContestantFigures>& contestants = sweeps[byId.at(IntegerOf(row[0]))].figures.contestants;
        // Position 1 is index 0. This holds because the contestants were added in order of
        // position; at() throws if a cell names one that is not there.
        contestants.at(static_cast<std::size_t>(IntegerOf(row[1]) - 1)).cells.push_back(std::move(cell));
      });
  return sweeps;
}

}  // namespace quarvel::store
