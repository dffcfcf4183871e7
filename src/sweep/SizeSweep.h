// The size sweep: every contestant, and the read loop beside them, timed on
// every cell (size, pattern kind, state) with the same calls, in a fresh
// random order of contestants per repetition. The caller pins the thread.
// The same sweep in steps (TSweepSide) lets two processes take turns on
// the same cells, one round of each at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "candidates/CountedString.h"
#include "sweep/SweepPlan.h"

namespace quarvel::sweep {

struct TSweepContestant {
  std::string name;
  TPosExFunction function = nullptr;
  std::string role;  // "entry", "peer", "candidate", "read_bandwidth"
  std::string library = {};  // a loaded candidate's library file name; empty for the others
};

struct TSweepOptions {
  std::vector<std::size_t> sizes = SweepSizes();
  unsigned repetitions = 3;
  uint64_t seed = 1;  // the orders of the contestants; the texts are the same in every run
  // Each timed batch of calls lasts about this long.
  double batchSeconds = 0.02;
  // The memory the cold state's searches touch before a text comes round
  // again: twice the last-level cache.
  std::size_t coldBytes = std::size_t{64} << 20;
};

struct TSweepCall;

// A look at a contestant's timed calls by a checking function, which the
// sweep does not time: after every batch, at what the batch's direct calls
// left that they had to keep; after one batch in `interval` (from batch
// `firstBatch`, each contestant counting its own), at one more call of the
// cell made through the checking function for the contestant. Each gives
// what broke, if anything, which fails the contestant.
struct TSweepSampling {
  std::optional<std::string> (*leftByBatch)() = nullptr;  // none: no look at all
  std::optional<std::string> (*checkOneCall)(TPosExFunction function, const TSweepCall& call) = nullptr;
  uint32_t interval = 1;
  uint32_t firstBatch = 0;
};

// Which cell, as one contestant met it.
struct TSweepCellFacts {
  std::size_t sizeBytes = 0;
  TPatternKind kind = TPatternKind::FirstAbsent;
  TTextState state = TTextState::Warm;
  double bytesPerCall = 0;         // the bytes each call had to look at
  std::size_t footprintBytes = 0;  // the memory the cell's texts take
};

// One cell's timings of one contestant: nanoseconds per call, one sample
// per repetition.
struct TSweepCellTimes {
  TSweepCellFacts facts;
  std::vector<double> nsPerCall;
  std::string readBy{};  // the read bandwidth's cells: the read loop that set the ceiling
};

struct TSweepContestantTimes {
  TSweepContestant contestant;
  std::vector<TSweepCellTimes> cells;  // in sweep order, up to a failure
  std::optional<std::string> failure;  // a fault or a wrong result: not timed any further
};

struct TSweepTimes {
  // The ceiling: in each cell the times of the read loop with the lowest
  // median there, which its readBy names; bytes are the whole text.
  TSweepContestantTimes readLoop;
  std::vector<TSweepContestantTimes> contestants;
  std::string readLoopLoads;                // the widest loads: "AVX-512", "AVX2" or "SSE2"
  std::vector<std::string> readLoopNames;   // every read loop timed, in the order tried
  TSweepOptions options;
};

// Hears of each cell as it begins.
using TSweepProgress = std::function<void(std::size_t done, std::size_t total, const std::string& cell)>;

TSweepTimes RunSizeSweep(const std::vector<TSweepContestant>& contestants, const TSweepOptions& options,
                         const TSweepProgress& progress = {});

// The cells of a sweep: every size, kind and state.
std::size_t CellCount(const TSweepOptions& options);

// One side of a sweep, cell by cell and round by round: what RunSizeSweep
// does in one go, in steps. Two sides given the same options build the same
// cells in the same order, so that round r of a cell on one side can run
// right before or after round r of that cell on the other.
class TSweepSide {
 public:
  // withReadLoops: the read loops take part in every round and each cell's
  // fastest sets the ceiling (Times().readLoop); without them the side times
  // its contestants only. sampling: the look at the contestants' timed calls.
  TSweepSide(const std::vector<TSweepContestant>& contestants, const TSweepOptions& options, bool withReadLoops,
             const TSweepSampling& sampling = {});
  ~TSweepSide();
  TSweepSide(const TSweepSide&) = delete;
  TSweepSide& operator=(const TSweepSide&) = delete;

  // "4 KiB, first_absent, warm": cell `index` of the sweep order.
  std::string CellName(std::size_t index) const;
  // Builds cell `index`, checks every contestant's results there (a wrong
  // one or a fault fails it) and finds how many calls fill its batches.
  void BeginCell(std::size_t index);
  // One timed batch of every contestant still running, in a fresh random order.
  void TimeRound();
  // The end of the cell's rounds: its ceiling, with read loops.
  void EndCell();

  const TSweepTimes& Times() const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace quarvel::sweep
