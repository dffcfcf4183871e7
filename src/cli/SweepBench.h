// quarvel-cli bench --sweep: the selected entries, the chosen library
// searches and the loaded candidates timed over the size sweep beside the
// read loop, as one line per contestant and cell (text, CSV) or one entry
// per contestant holding its rows (JSON). The options become the engine's
// plan (engine/SweepRun.h), which times loaded candidates in a child
// process of their own, taking turns with the program's contestants.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/ExternalCandidates.h"
#include "cli/OutputFormat.h"
#include "cli/Progress.h"
#include "cli/Selection.h"
#include "sweep/SizeSweep.h"

namespace CLI {
class App;
}

namespace quarvel::cli {

struct TSweepCommandOptions {
  bool sweep = false;
  std::size_t smallest = 16;                // bytes
  std::size_t largest = std::size_t{16} << 20;
  std::vector<std::string> peers;  // keys of the library searches, or "all"
  double batchSeconds = 0.02;
  std::optional<std::size_t> coldMemory;  // bytes; none: twice the last-level cache
};

inline constexpr unsigned SWEEP_REPETITIONS = 3;

// Registers --sweep and its options on the bench command.
void AddSweepOptions(CLI::App& command, TSweepCommandOptions& options);

// Refuses the sweep's options given without --sweep.
void RefuseMeaninglessSweepOptions(const CLI::App& command, const TSweepCommandOptions& options);

// Runs the sweep and delivers its results; returns the exit code.
int RunSweepBench(const TSelection& selection, const TExternalRun& externals, const TSweepCommandOptions& options,
                  unsigned repetitions, uint64_t seed, const TOutputOptions& output,
                  const TProgressOptions& progress);

// The sweep's results as a result table (the typed timings, formatted).
TResultTable SweepResultTable(const sweep::TSweepTimes& times, const std::vector<std::optional<std::size_t>>& indices,
                              std::size_t lastLevelCacheBytes);

}  // namespace quarvel::cli
