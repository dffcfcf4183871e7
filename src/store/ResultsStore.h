// The results store: runs of many machines, imported from their files and
// read back for the rankings, the machine list, an entry's history and the
// report page. Works alike on every back end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/ImportedRun.h"
#include "store/StoreConnection.h"

namespace quarvel::store {

// How one file's import went.
struct TImportOutcome {
  int addedRuns = 0;
  int knownRuns = 0;  // blocks the store held already
};

// How one file of many went: its outcome, or why it was left out (a fault
// of the file, or the store's refusal of it; nothing of it was stored).
struct TFileOutcome {
  TImportOutcome outcome;
  std::string leftOut;  // empty: imported
};

// A machine: a label the user gave (--machine) or, without one, its
// processor class and processor name (the CPU text without the clock).
struct TStoredMachine {
  std::int64_t id = 0;
  std::string label;  // empty when none was given
  std::string processorClass;
  std::string targetClass;
  std::string cpuName;
  int validationRuns = 0;
  int benchmarkRuns = 0;
  int sweeps = 0;
  std::string firstRun;  // run and sweep times as UTC instants ("2026-12-25T17:23:01Z"); empty: none known
  std::string lastRun;
  // The label, or the processor name: how the machine is shown.
  std::string DisplayName() const;
};

// One benchmark figure or validation verdict of an entry on a machine.
struct TStoredResult {
  std::int64_t machineId = 0;
  std::int64_t runId = 0;
  TRunKind kind = TRunKind::Benchmark;
  std::string runTime;  // the UTC instant, or the file's date text when it could not be read
  std::optional<std::int64_t> runInstant;  // seconds since 1970 (UTC)
  std::string version;
  std::string entry;
  std::string alignmentDigit;
  std::string verdict;
  std::optional<TFigureKind> figureKind;
  std::optional<double> score1;
  std::optional<double> score2;
  std::optional<double> figure;
  std::optional<double> figureLow;  // a repeated run's interval around the figure
  std::optional<double> figureHigh;
  std::optional<std::int64_t> rounds;
  bool noisy = false;  // the run warned of noise
  bool failed = false;
};

// One benchmark figure of an entry on a machine (failed ones left out):
// of one run, or the median of Runs runs.
struct TFigureSample {
  std::int64_t machineId = 0;
  std::int64_t runId = 0;  // 0 for a median of runs
  std::optional<std::int64_t> runInstant;  // seconds since 1970 (UTC)
  std::string entry;
  double figure = 0;
  int runs = 1;
  int noisyRuns = 0;  // runs that warned of noise
};

// Whether an entry passed on a machine: failed when any validation run of
// the machine failed it.
struct TMachineVerdict {
  std::int64_t machineId = 0;
  std::string entry;
  bool failed = false;
};

// A size sweep as stored: its run's facts, its settings, and its contestants
// with their cells in the order of its file.
struct TStoredSweep {
  std::int64_t id = 0;
  std::int64_t machineId = 0;
  std::string runTime;  // the UTC instant, or the file's date text when it could not be read
  std::string version;
  std::string sourceFile;
  TSweepFigures figures;
};

// The processor name of a CPU text: the text without ", 2596.1 MHz".
std::string CpuNameOf(const std::string& cpu);

class TResultsStore {
 public:
  // Takes the connection. Under ReadOnly the store must be of this
  // program's schema and nothing is written; otherwise its schema is
  // brought up to date first.
  explicit TResultsStore(std::unique_ptr<IStoreConnection> connection, TOpenMode mode = TOpenMode::CreateIfMissing);

  // Imports the runs of one file in one transaction: every new run with its
  // results, or (on any error) none. Runs already stored (by their content
  // hash) are left out, and a machine is added only for a new run. Label
  // names the machine; empty: none given. Raises TImportError for runs the
  // store does not take (store/ImportChecks.h).
  TImportOutcome ImportFile(const std::vector<TImportedRun>& runs, const std::string& label);

  // Imports Count files, many in one transaction, each whole or not at all.
  // Read gives file I's runs or raises TImportError; Done hears of each file
  // in order once what it added is committed. Raises TStoreError when the
  // store fails beyond one file (every file Done heard of is stored).
  void ImportFiles(std::size_t count, const std::function<std::vector<TImportedRun>(std::size_t)>& read,
                   const std::string& label, const std::function<void(std::size_t, const TFileOutcome&)>& done);

  std::vector<TStoredMachine> Machines();

  // The figures of that kind of every benchmark run.
  std::vector<TFigureSample> Figures(TFigureKind kind);

  // Per machine and entry the median of that kind over its benchmark runs,
  // with their number: what a ranking needs, kept by every import
  // (store/EntryMedians.h), so that ranking does not read every figure.
  std::vector<TFigureSample> Medians(TFigureKind kind);

  // The kinds of figure the store holds any of.
  std::vector<TFigureKind> FigureKinds();

  // Per machine and entry, the verdict of its validation runs.
  std::vector<TMachineVerdict> Verdicts();

  // Per machine and entry, whether any of its benchmark runs failed.
  std::vector<TMachineVerdict> FailedBenchmarks();

  // Every result of one entry (on one machine, when given), oldest first.
  std::vector<TStoredResult> History(const std::string& entry, std::optional<std::int64_t> machineId = std::nullopt);

  // Every size sweep, oldest first.
  std::vector<TStoredSweep> Sweeps();

  IStoreConnection& Connection() { return *connection_; }

 private:
  struct TPendingFile;
  std::int64_t MachineId(const TImportedRun& run, const std::string& label);
  // The runs of one file inside the open transaction.
  // Touched gains the machines that got benchmark runs.
  TImportOutcome ImportRuns(const std::vector<TImportedRun>& runs, const std::string& label,
                            std::set<std::int64_t>& touched);
  // The files in one transaction, each behind a savepoint; run again
  // whole when the server ends it for a deadlock.
  void ImportBatch(std::vector<TPendingFile>& files, const std::string& label, std::set<std::int64_t>& touched);
  // The content hashes of these runs that the store holds already.
  std::set<std::string> StoredHashes(const std::vector<TImportedRun>& runs);
  void InsertResults(std::int64_t runId, const std::vector<TImportedResult>& results);
  // False when the store held the sweep already.
  bool InsertSweep(const TImportedRun& run, std::int64_t machineId, const std::string& importedAt);

  std::unique_ptr<IStoreConnection> connection_;
};

}  // namespace quarvel::store
