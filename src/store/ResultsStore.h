// The results store: runs of many machines, imported from their files and
// read back for the rankings, the machine list, an entry's history and the
// report page. Works alike on every back end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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
  std::string firstRun;  // run and sweep times (ISO 8601 or the file's date text)
  std::string lastRun;
  // The label, or the processor name: how the machine is shown.
  std::string DisplayName() const;
};

// One benchmark figure or validation verdict of an entry on a machine.
struct TStoredResult {
  std::int64_t machineId = 0;
  std::int64_t runId = 0;
  TRunKind kind = TRunKind::Benchmark;
  std::string runTime;  // ISO 8601 or the file's date text
  std::string version;
  std::string entry;
  std::string alignmentDigit;
  std::string verdict;
  std::optional<TFigureKind> figureKind;
  std::optional<double> score1;
  std::optional<double> score2;
  std::optional<double> figure;
  bool failed = false;
};

// One benchmark figure of an entry on a machine (failed ones left out).
struct TFigureSample {
  std::int64_t machineId = 0;
  std::string entry;
  double figure = 0;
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
  std::string runTime;  // ISO 8601 or the file's date text
  std::string version;
  std::string sourceFile;
  TSweepFigures figures;
};

// The processor name of a CPU text: the text without ", 2596.1 MHz".
std::string CpuNameOf(const std::string& cpu);

class TResultsStore {
 public:
  // Takes the connection and brings its schema up to date.
  explicit TResultsStore(std::unique_ptr<IStoreConnection> connection);

  // Imports the runs of one file in one transaction: every new run with its
  // results, or (on any error) none. Runs already stored (by their content
  // hash) are left out. Label names the machine; empty: none given.
  TImportOutcome ImportFile(const std::vector<TImportedRun>& runs, const std::string& label);

  std::vector<TStoredMachine> Machines();

  // The figures of that kind of every benchmark run.
  std::vector<TFigureSample> Figures(TFigureKind kind);

  // Per machine and entry, the verdict of its validation runs.
  std::vector<TMachineVerdict> Verdicts();

  // Every result of one entry, oldest run first.
  std::vector<TStoredResult> History(const std::string& entry);

  // Every size sweep, oldest first.
  std::vector<TStoredSweep> Sweeps();

  IStoreConnection& Connection() { return *connection_; }

 private:
  std::int64_t MachineId(const TImportedRun& run, const std::string& label);
  TImportOutcome ImportOnce(const std::vector<TImportedRun>& runs, const std::string& label);
  void InsertResults(std::int64_t runId, const std::vector<TImportedResult>& results);
  // False when the store held the sweep already.
  bool InsertSweep(const TImportedRun& run, std::int64_t machineId, const std::string& importedAt);

  std::unique_ptr<IStoreConnection> connection_;
};

}  // namespace quarvel::store
