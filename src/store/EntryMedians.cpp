/*
 * Computes the median figure per machine, kind and entry, stores it, and reads it back. Rewriting
 * a machine replaces its rows and its mark together, so the mark tells which run the rows reach. A
 * reader compares that mark with the machine's newest benchmark run: equal means the stored rows
 * are used, anything else means the medians are computed afresh from the figures. Both paths
 * gather figures through the same function, so they count the same results.
 */
#include "store/EntryMedians.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "stats/SampleStatistics.h"
#include "store/StoreText.h"

namespace quarvel::store {
namespace {

// noisy counts those of the values whose run carries noise warnings, so it is never more than the
// number of values.
struct TFigures {
  std::vector<double> values;
  std::int64_t noisy = 0;
};

// (kind, entry) -> the figures of one machine's benchmark runs.
using TMachineFigures = std::map<std::pair<std::string, std::string>, TFigures>;

// The machine's figures and its last benchmark run, read in one statement
// so that both come from the same moment.
TMachineFigures FiguresOf(IStoreConnection& connection, std::int64_t machineId, std::int64_t& lastRun) {
  TMachineFigures figures;
  lastRun = 0;
  // The LEFT JOIN keeps runs without results, which come as one row of nulls. If run 9 has no
  // results, lastRun must still become 9; otherwise the mark would stay behind MAX(id) and the
  // machine would never count as current.
  connection.QueryEach(
      "SELECT runs.id, results.figure_kind, results.entry, results.figure, results.failed, runs.noise_warnings "
      "FROM runs LEFT JOIN results ON results.run_id = runs.id WHERE runs.machine_id = ?1 AND runs.kind = 'benchmark'",
      {machineId}, [&](const TRow& row) {
        lastRun = std::max(lastRun, IntegerOf(row[0]));
        const std::optional<double> figure = NumberOf(row[3]);
        // Must come after lastRun is raised, so that skipped rows still count there. The null
        // tests precede the failed column, which is null too for a run without results.
        if (!figure || std::holds_alternative<std::monostate>(row[1]) || IntegerOf(row[4]) != 0) return;
        TFigures& cell = figures[{TextOf(row[1]), TextOf(row[2])}];
        cell.values.push_back(*figure);
        cell.noisy += std::holds_alternative<std::monostate>(row[5]) ? 0 : 1;
      });
  return figures;
}

// Needs a write transaction opened by the caller: between the deletes and the last insert the
// machine's rows are incomplete.
void RewriteMachine(IStoreConnection& connection, std::int64_t machineId) {
  std::int64_t lastRun = 0;
  const TMachineFigures figures = FiguresOf(connection, machineId, lastRun);
  connection.Query("DELETE FROM entry_medians WHERE machine_id = ?1", {machineId});
  connection.Query("DELETE FROM median_marks WHERE machine_id = ?1", {machineId});
  // A key exists only once a value was added to it, so Median never meets an empty sample here.
  for (const auto& [key, cell] : figures)
    connection.Query(
        "INSERT INTO entry_medians (machine_id, figure_kind, entry, median, runs, noisy_runs) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        {machineId, key.first, key.second, stats::Median(cell.values), static_cast<std::int64_t>(cell.values.size()),
         cell.noisy});
  // Written even when no entry has a figure; lastRun is 0 for a machine without benchmark runs.
  connection.Query("INSERT INTO median_marks (machine_id, last_run_id) VALUES (?1, ?2)", {machineId, lastRun});
}

}  // namespace

void RefreshEntryMedians(IStoreConnection& connection, const std::set<std::int64_t>& machineIds) {
  const std::string lock = std::string("SELECT id FROM machines WHERE id = ?1") + connection.Dialect().lockRows;
  for (const std::int64_t machineId : machineIds) {
    // One transaction per machine, so that a machine's lock is released before the next one is
    // rebuilt.
    TWriteTransaction transaction(connection, false);
    // Taken before the figures are read: a rebuild that waited reads what
    // the one before it counted, and more.
    connection.Query(lock, {machineId});
    RewriteMachine(connection, machineId);
    transaction.Commit();
  }
}

void RefreshAllEntryMedians(IStoreConnection& connection) {
  for (const TRow& row : connection.Query("SELECT id FROM machines ORDER BY id", {}))
    RewriteMachine(connection, IntegerOf(row[0]));
}

std::vector<TFigureSample> EntryMedians(IStoreConnection& connection, TFigureKind kind) {
  std::map<std::int64_t, std::int64_t> marks, lastRuns;
  for (const TRow& row : connection.Query("SELECT machine_id, last_run_id FROM median_marks", {}))
    marks[IntegerOf(row[0])] = IntegerOf(row[1]);
  for (const TRow& row :
       connection.Query("SELECT machine_id, MAX(id) FROM runs WHERE kind = 'benchmark' GROUP BY machine_id", {}))
    lastRuns[IntegerOf(row[0])] = IntegerOf(row[1]);
  const std::string kindName = FigureKindName(kind);
  std::vector<TFigureSample> medians;
  TFigureSample median;
  connection.QueryEach(
      "SELECT machine_id, entry, median, runs, noisy_runs FROM entry_medians WHERE figure_kind = ?1", {kindName},
      [&](const TRow& row) {
        median.machineId = IntegerOf(row[0]);
        const auto mark = marks.find(median.machineId);
        // A machine without benchmark runs gets 0 from operator[], which matches no mark of a real
        // run, so its leftover rows are passed over.
        if (mark == marks.end() || mark->second != lastRuns[median.machineId]) return;
        median.entry = ShownText(TextOf(row[1]));
        median.figure = NumberOf(row[2]).value_or(0);
        median.runs = static_cast<int>(IntegerOf(row[3]));
        median.noisyRuns = static_cast<int>(IntegerOf(row[4]));
        medians.push_back(median);
      });
  // The same test the other way round, so each machine comes from one source only. With mark 7 and
  // last run 9, its rows were skipped above and its medians are computed here.
  for (const auto& [machineId, lastRun] : lastRuns) {
    const auto mark = marks.find(machineId);
    if (mark != marks.end() && mark->second == lastRun) continue;
    // FiguresOf needs somewhere to put the last run; the value is not used here.
    std::int64_t read = 0;
    for (const auto& [key, cell] : FiguresOf(connection, machineId, read))
      if (key.first == kindName)
        medians.push_back({machineId, 0, std::nullopt, ShownText(key.second), stats::Median(cell.values),
                           static_cast<int>(cell.values.size()), static_cast<int>(cell.noisy)});
  }
  return medians;
}

}  // namespace quarvel::store
