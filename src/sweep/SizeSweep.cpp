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

// A contestant of a side as its rounds go.
struct TSweepRunning {
  TSweepContestantTimes* times;
  bool checked;  // the read loop's result means nothing
  uint64_t callsPerBatch = 0;
  uint32_t batchesToSample = 0;  // batches before the next one the checking function follows
};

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

std::string CellText(std::size_t size, TPatternKind kind, TTextState state) {
  return SizeText(size) + ", " + KindName(kind) + ", " + StateName(state);
}

std::string CellText(const TSweepCell& cell) { return CellText(cell.size, cell.kind, cell.state); }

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

// What the sampling found broken after a batch.
class TBrokenInBatch : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The sampling's look after a batch of r, when r is a search: raises
// TBrokenInBatch with what broke.
void LookAfterBatch(TSweepRunning& r, const TSweepCell& cell, const TSweepSampling& sampling) {
  if (sampling.leftByBatch == nullptr || !r.checked) return;
  std::optional<std::string> broken = sampling.leftByBatch();
  if (!broken && r.batchesToSample-- == 0) {
    r.batchesToSample = sampling.interval - 1;
    const TSweepCall& call = cell.calls[cell.cursor];
    broken = platform::CallGuarded([&] { return sampling.checkOneCall(r.times->contestant.function, call); });
  }
  if (broken) throw TBrokenInBatch(*broken);
}

// Doubles the calls until a batch lasts CALIBRATION_SHARE of the target,
// then scales to the target.
uint64_t Calibrate(TSweepRunning& r, TSweepCell& cell, double batchNs, const TSweepSampling& sampling) {
  const TPosExFunction function = r.times->contestant.function;
  uint64_t calls = 1;
  for (;;) {
    const double ns = TimeCalls(function, cell, calls);
    LookAfterBatch(r, cell, sampling);
    if (ns >= batchNs * CALIBRATION_SHARE) return std::max<uint64_t>(1, static_cast<uint64_t>(std::llround(calls * batchNs / ns)));
    calls *= ns > 0 ? std::clamp<uint64_t>(static_cast<uint64_t>(batchNs * CALIBRATION_SHARE / ns) + 1, 2, 64) : 64;
  }
}

void Fail(TSweepRunning& running, const std::string& why) { running.times->failure = why; }

// Checks every contestant still running on the cell and finds its batch
// length; a wrong result or a fault fails it.
void CalibrateCell(TSweepCell& cell, std::vector<TSweepRunning>& running, const TSweepOptions& options,
                   const TSweepSampling& sampling) {
  const double batchNs = options.batchSeconds * 1e9;
  for (TSweepRunning& r : running) {
    if (r.times->failure) continue;
    try {
      if (r.checked) {
        if (std::optional<std::string> wrong = WrongResult(r.times->contestant.function, cell)) {
          Fail(r, *wrong);
          continue;
        }
      }
      r.callsPerBatch = Calibrate(r, cell, batchNs, sampling);
    } catch (const platform::CandidateFault& fault) {
      Fail(r, std::string(fault.what()) + " (" + CellText(cell) + ")");
      continue;
    } catch (const TBrokenInBatch& broken) {
      Fail(r, std::string(broken.what()) + " (" + CellText(cell) + ")");
      continue;
    }
    // The read loop reads every text whole; a search only up to its match.
    const double bytesPerCall = r.checked ? cell.bytesPerCall : static_cast<double>(cell.size);
    r.times->cells.push_back({{cell.size, cell.kind, cell.state, bytesPerCall, cell.footprintBytes}, {}});
  }
}

// One timed batch of every contestant still running, in the shuffle's order.
void TimeOneRound(TSweepCell& cell, std::vector<TSweepRunning>& running, stats::TShuffledOrder& shuffle,
                  const TSweepSampling& sampling) {
  for (std::size_t position : shuffle.Next(running.size())) {
    TSweepRunning& r = running[position];
    if (r.times->failure) continue;
    try {
      const double ns = TimeCalls(r.times->contestant.function, cell, r.callsPerBatch);
      LookAfterBatch(r, cell, sampling);
      r.times->cells.back().nsPerCall.push_back(ns / static_cast<double>(r.callsPerBatch));
    } catch (const platform::CandidateFault& fault) {
      r.times->cells.pop_back();
      Fail(r, std::string(fault.what()) + " (" + CellText(cell) + ")");
    } catch (const TBrokenInBatch& broken) {
      r.times->cells.pop_back();
      Fail(r, std::string(broken.what()) + " (" + CellText(cell) + ")");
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

std::size_t CellCount(const TSweepOptions& options) {
  return options.sizes.size() * std::size(PATTERN_KINDS) * std::size(TEXT_STATES);
}

struct TSweepSide::TState {
  TSweepOptions options;
  TSweepTimes times;
  std::vector<TSweepContestantTimes> loopTimes;
  std::vector<TSweepRunning> running;
  stats::TShuffledOrder shuffle;
  std::optional<TSweepCell> cell;
  TSweepSampling sampling;
};

TSweepSide::TSweepSide(const std::vector<TSweepContestant>& contestants, const TSweepOptions& options,
                       bool withReadLoops, const TSweepSampling& sampling)
    : state_(new TState{options, {}, {}, {}, stats::TShuffledOrder(options.seed), std::nullopt, sampling}) {
  if (options.repetitions == 0) throw std::invalid_argument("a sweep needs at least one repetition");
  if (sampling.leftByBatch != nullptr && (sampling.checkOneCall == nullptr || sampling.interval == 0))
    throw std::invalid_argument("a sample of the timed calls needs a checking call and an interval");
  TSweepTimes& times = state_->times;
  times.options = options;
  if (withReadLoops) {
    const std::vector<TReadLoop> readLoops = RunnableReadLoops();
    times.readLoopLoads = readLoops.front().loads;
    times.readLoop.contestant = {READ_BANDWIDTH_NAME, nullptr, "read_bandwidth"};
    for (const TReadLoop& loop : readLoops) {
      times.readLoopNames.push_back(loop.name);
      state_->loopTimes.push_back({{loop.name, loop.function, "read_bandwidth"}, {}, std::nullopt});
    }
  }
  for (const TSweepContestant& contestant : contestants) times.contestants.push_back({contestant, {}, std::nullopt});

  // Every read loop takes part in the cell's shuffled rounds like a
  // contestant, so that the ceiling's round r and a contestant's ran
  // together.
  for (TSweepContestantTimes& loop : state_->loopTimes) state_->running.push_back({&loop, false});
  for (TSweepContestantTimes& contestant : times.contestants)
    state_->running.push_back({&contestant, true, 0, sampling.firstBatch});
}

TSweepSide::~TSweepSide() = default;

namespace {

// Cell `index` of the sweep order: sizes outermost, then kinds, then states.
struct TCellPlace {
  std::size_t size;
  TPatternKind kind;
  TTextState state;
};

TCellPlace CellAt(const TSweepOptions& options, std::size_t index) {
  const std::size_t states = std::size(TEXT_STATES), kinds = std::size(PATTERN_KINDS);
  return {options.sizes.at(index / (states * kinds)), PATTERN_KINDS[index / states % kinds], TEXT_STATES[index % states]};
}

}  // namespace

std::string TSweepSide::CellName(std::size_t index) const {
  const TCellPlace place = CellAt(state_->options, index);
  return CellText(place.size, place.kind, place.state);
}

void TSweepSide::BeginCell(std::size_t index) {
  const TCellPlace place = CellAt(state_->options, index);
  // The same texts in every state of a size and kind; the cells of other
  // sizes and kinds differ.
  const uint64_t seed = TEXT_SEED ^ (place.size * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(place.kind) << 56);
  state_->cell.reset();  // the last cell's memory goes before the next one's is taken
  state_->cell.emplace(BuildCell(place.size, place.kind, place.state, seed, state_->options.coldBytes));
  CalibrateCell(*state_->cell, state_->running, state_->options, state_->sampling);
}

void TSweepSide::TimeRound() {
  TimeOneRound(state_->cell.value(), state_->running, state_->shuffle, state_->sampling);
}

void TSweepSide::EndCell() {
  if (std::optional<TSweepCellTimes> ceiling = FastestReadLoop(state_->loopTimes))
    state_->times.readLoop.cells.push_back(std::move(*ceiling));
  state_->cell.reset();
}

const TSweepTimes& TSweepSide::Times() const { return state_->times; }

TSweepTimes RunSizeSweep(const std::vector<TSweepContestant>& contestants, const TSweepOptions& options,
                         const TSweepProgress& progress) {
  TSweepSide side(contestants, options, true);
  const std::size_t total = CellCount(options);
  for (std::size_t done = 0; done < total; ++done) {
    if (progress) progress(done, total, side.CellName(done));
    side.BeginCell(done);
    for (unsigned repetition = 0; repetition < options.repetitions; ++repetition) side.TimeRound();
    side.EndCell();
  }
  return side.Times();
}

}  // namespace quarvel::sweep
