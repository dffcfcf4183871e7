#include "sweep/SizeSweep.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sweep/ReadLoop.h"
#include "sweep/SweepCells.h"
#include "platform/FaultGuard.h"
#include "platform/PerformanceCounter.h"
#include "stats/SampleStatistics.h"
#include "stats/ShuffledOrder.h"

namespace quarvel::sweep {
namespace {

// A contestant's first batch brings its code and the cell into the state
// later batches find, and tells how many calls fill a batch; it lasts at
// least this share of a batch.
constexpr double CALIBRATION_SHARE = 0.25;
// The texts are the same in every run, so that runs can be compared; the
// seed of the options orders the contestants.
constexpr uint64_t TEXT_SEED = 0x5eed;

int64_t Now() {
  int64_t count = 0;
  if (!platform::QueryCounter(count)) throw std::runtime_error("the performance counter cannot be read");
  return count;
}

// The timed part: nothing but the calls, each result kept.
[[gnu::noinline]] int64_t MakeCalls(TPosExFunction function, const TSweepCall* calls, std::size_t cycle,
                                    std::size_t& cursor, uint64_t count) {
  int64_t sink = 0;
  std::size_t at = cursor;
  for (uint64_t k = 0; k < count; ++k) {
    sink += function(calls[at].SubStr, calls[at].S, 1);
    if (++at == cycle) at = 0;
  }
  cursor = at;
  return sink;
}

// Nanoseconds for `count` calls, the fault guard around them.
double TimeCalls(TPosExFunction function, TSweepCell& cell, uint64_t count) {
  volatile int64_t sink = 0;
  const int64_t start = Now();
  sink = platform::CallGuarded([&] { return MakeCalls(function, cell.calls.data(), cell.calls.size(), cell.cursor, count); });
  const int64_t end = Now();
  (void)sink;
  return static_cast<double>(end - start);
}

std::string CellText(const TSweepCell& cell) {
  return SizeText(cell.size) + ", " + KindName(cell.kind) + ", " + StateName(cell.state);
}

// Every checked call's result against the one the generator planted; the
// first wrong one as a failure.
std::optional<std::string> WrongResult(TPosExFunction function, const TSweepCell& cell) {
  for (const TCheckedCall& check : cell.checks) {
    const int32_t result = platform::CallGuarded([&] { return function(check.call.SubStr, check.call.S, 1); });
    if (result != check.expected)
      return "returned " + std::to_string(result) + " instead of " + std::to_string(check.expected) + " for a " +
             std::to_string(check.patternLength) + "-byte pattern (" + CellText(cell) + ")";
  }
  return std::nullopt;
}

struct TRunning {
  TSweepContestantTimes* times;
  bool checked;  // the read loop's result means nothing
  uint64_t callsPerBatch = 0;
};

// Doubles the calls until a batch lasts CALIBRATION_SHARE of the target,
// then scales to the target.
uint64_t Calibrate(TPosExFunction function, TSweepCell& cell, double batchNs) {
  uint64_t calls = 1;
  for (;;) {
    const double ns = TimeCalls(function, cell, calls);
    if (ns >= batchNs * CALIBRATION_SHARE) return std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(calls * batchNs / ns)));
    calls *= ns > 0 ? std::clamp<uint64_t>(static_cast<uint64_t>(batchNs * CALIBRATION_SHARE / ns) + 1, 2, 64) : 64;
  }
}

void Fail(TRunning& running, const std::string& why) { running.times->failure = why; }

void MeasureCell(TSweepCell& cell, std::vector<TRunning>& running, const TSweepOptions& options,
                 stats::TShuffledOrder& shuffle) {
  const double batchNs = options.batchSeconds * 1e9;
  for (TRunning& r : running) {
    if (r.times->failure) continue;
    try {
      if (r.checked) {
        if (std::optional<std::string> wrong = WrongResult(r.times->contestant.function, cell)) {
          Fail(r, *wrong);
          continue;
        }
      }
      r.callsPerBatch = Calibrate(r.times->contestant.function, cell, batchNs);
    } catch (const platform::CandidateFault& fault) {
      Fail(r, std::string(fault.what()) + " (" + CellText(cell) + ")");
      continue;
    }
    // The read loop reads every text whole; a search only up to its match.
    const double bytesPerCall = r.checked ? cell.bytesPerCall : static_cast<double>(cell.size);
    r.times->cells.push_back({{cell.size, cell.kind, cell.state, bytesPerCall, cell.footprintBytes}, {}});
  }
  for (unsigned repetition = 0; repetition < options.repetitions; ++repetition)
    for (std::size_t position : shuffle.Next(running.size())) {
      TRunning& r = running[position];
      if (r.times->failure) continue;
      try {
        const double ns = TimeCalls(r.times->contestant.function, cell, r.callsPerBatch);
        r.times->cells.back().nsPerCall.push_back(ns / static_cast<double>(r.callsPerBatch));
      } catch (const platform::CandidateFault& fault) {
        r.times->cells.pop_back();
        Fail(r, std::string(fault.what()) + " (" + CellText(cell) + ")");
      }
    }
}

// The cell just timed of the read loop with the lowest median time there,
// named; none when no loop has a timing of it.
std::optional<TSweepCellTimes> FastestReadLoop(const std::vector<TSweepContestantTimes>& loops) {
  std::optional<TSweepCellTimes> fastest;
  double fastestMedian = 0;
  for (const TSweepContestantTimes& loop : loops) {
    if (loop.failure || loop.cells.empty() || loop.cells.back().nsPerCall.empty()) continue;
    const double median = stats::Median(loop.cells.back().nsPerCall);
    if (fastest && median >= fastestMedian) continue;
    fastest = loop.cells.back();
    fastest->readBy = loop.contestant.name;
    fastestMedian = median;
  }
  return fastest;
}

}  // namespace

TSweepTimes RunSizeSweep(const std::vector<TSweepContestant>& contestants, const TSweepOptions& options,
                         const TSweepProgress& progress) {
  if (options.repetitions == 0) throw std::invalid_argument("a sweep needs at least one repetition");
  const std::vector<TReadLoop> readLoops = RunnableReadLoops();
  TSweepTimes times;
  times.options = options;
  times.readLoopLoads = readLoops.front().loads;
  times.readLoop.contestant = {READ_BANDWIDTH_NAME, nullptr, "read_bandwidth"};
  std::vector<TSweepContestantTimes> loopTimes;
  for (const TReadLoop& loop : readLoops) {
    times.readLoopNames.push_back(loop.name);
    loopTimes.push_back({{loop.name, loop.function, "read_bandwidth"}, {}, std::nullopt});
  }
  for (const TSweepContestant& contestant : contestants) times.contestants.push_back({contestant, {}, std::nullopt});

  // Every read loop takes part in the cell's shuffled rounds like a
  // contestant, so that the ceiling's round r and a contestant's ran
  // together.
  std::vector<TRunning> running;
  for (TSweepContestantTimes& loop : loopTimes) running.push_back({&loop, false});
  for (TSweepContestantTimes& contestant : times.contestants) running.push_back({&contestant, true});

  stats::TShuffledOrder shuffle(options.seed);
  const std::size_t total = options.sizes.size() * std::size(PATTERN_KINDS) * std::size(TEXT_STATES);
  std::size_t done = 0;
  for (std::size_t size : options.sizes)
    for (TPatternKind kind : PATTERN_KINDS)
      for (TTextState state : TEXT_STATES) {
        // The same texts in every state of a size and kind; the cells of
        // other sizes and kinds differ.
        const uint64_t seed = TEXT_SEED ^ (size * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(kind) << 56);
        TSweepCell cell = BuildCell(size, kind, state, seed, options.coldBytes);
        if (progress) progress(done, total, CellText(cell));
        ++done;
        MeasureCell(cell, running, options, shuffle);
        if (std::optional<TSweepCellTimes> ceiling = FastestReadLoop(loopTimes))
          times.readLoop.cells.push_back(std::move(*ceiling));
      }
  return times;
}

}  // namespace quarvel::sweep
