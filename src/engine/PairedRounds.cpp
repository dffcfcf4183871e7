#include "engine/PairedRounds.h"

#include <algorithm>
#include <stdexcept>

#include "engine/EngineErrors.h"
#include "engine/RoundFigures.h"
#include "stats/ShuffledOrder.h"

namespace quarvel::engine {
namespace {

// Times the baseline, raising TBaselineFailure when it fails: no ratio can be
// formed without it.
TSliceTimings TimeBaseline(const TTimeVisit& baseline, bool firstVisit) {
  TSliceTimings timings = baseline(firstVisit);
  if (timings.back().failed)
    throw TBaselineFailure("the baseline failed (" + timings.back().failure + ")");
  return timings;
}

void Append(std::vector<TPrecisionTiming>& pool, const TSliceTimings& slices) {
  pool.insert(pool.end(), slices.begin(), slices.end());
}

bool Timed(const TRepeatedEntry& entry) { return !entry.failure && !entry.skipReason; }

// Settles every entry whose interval lies within the precision; true when
// every timed entry is settled.
bool SettleEntries(std::vector<TRepeatedEntry>& entries, const TRoundPlan& plan) {
  const TRoundFigures figures = FiguresOfRounds(entries, plan.reference, plan.clock);
  bool all = true;
  for (std::size_t e = 0; e < figures.entries.size(); ++e) {
    if (!figures.entries[e]) continue;
    const bool enoughBlocks = plan.roundsPerBlock == 0 || entries[e].blocks.size() >= MIN_PRECISION_BLOCKS;
    if (enoughBlocks && stats::WithinPrecision(figures.entries[e]->ratio, *plan.precision)) entries[e].settled = true;
    all = all && entries[e].settled;
  }
  return all;
}

// The rounds run in this process, one after another, with one stream of
// shuffled orders and the baseline's last timing carried from visit to
// visit within a round.
struct TRoundsHere {
  std::vector<TRepeatedEntry>& entries;
  const TTimeVisit& baseline;
  const TRoundPlan& plan;
  const TRoundProgress& progress;
  const TCoreLook& look;
  stats::TShuffledOrder shuffle;
  TRoundsDone done;
  bool baselineVisited = false;

  void Round() {
    const std::string round = "round " + std::to_string(done.rounds + 1) +
                              (plan.precision ? "" : " of " + std::to_string(plan.rounds));
    // The last baseline visit, which the next built-in entry is timed after.
    std::optional<TSliceTimings> previous;
    // This round's slices of each entry over all its visits, and the
    // baseline's around them; a child's visit gives one timing of each.
    std::vector<std::vector<TPrecisionTiming>> timed(entries.size()), before(entries.size()), after(entries.size());
    bool sharedThisRound = false;
    for (unsigned sweep = 0; sweep < plan.sweeps; ++sweep) {
      std::size_t visited = 0;
      for (std::size_t position : shuffle.Next(entries.size())) {
        TRepeatedEntry& entry = entries[position];
        if (progress) progress(visited, entries.size(), entry.name + " (" + round + ")");
        ++visited;
        // A child's start-up dwarfs a short visit: an entry timed in a
        // child is visited once a round, with all of the round's slices.
        if (!Timed(entry) || entry.settled || (entry.timeBracketed && sweep > 0)) continue;
        const bool firstVisit = done.rounds == 0 && sweep == 0;
        if (entry.timeBracketed) {
          const TBracketedTiming timing = entry.timeBracketed(firstVisit);
          if (!timing.entry.failed && (timing.before.failed || timing.after.failed))
            throw TBaselineFailure("the baseline failed next to " + entry.name + " (" +
                                   (timing.before.failed ? timing.before : timing.after).failure + ")");
          // The child's work has run on this processor since the last baseline visit here.
          previous.reset();
          if (timing.entry.failed) {
            entry.failure = timing.entry.failure;
            continue;
          }
          timed[position].push_back(timing.entry);
          before[position].push_back(timing.before);
          after[position].push_back(timing.after);
          continue;
        }
        if (!previous) previous = TimeBaseline(baseline, !baselineVisited);
        baselineVisited = true;
        if (look) {
          ++done.coreLooks;
          if (look()) {
            ++done.sharedLooks;
            sharedThisRound = true;
          }
        }
        const TSliceTimings slices = entry.timeVisit(firstVisit);
        if (slices.back().failed) {
          entry.failure = slices.back().failure;
          continue;
        }
        Append(before[position], *previous);
        Append(timed[position], slices);
        previous = TimeBaseline(baseline, false);
        Append(after[position], *previous);
      }
    }
    for (std::size_t position = 0; position < entries.size(); ++position) {
      TRepeatedEntry& entry = entries[position];
      if (!Timed(entry) || timed[position].empty()) continue;
      entry.timings.push_back(QuantileTiming(timed[position], SLICE_QUANTILE));
      entry.baselineBefore.push_back(QuantileTiming(before[position], SLICE_QUANTILE));
      entry.baselineAfter.push_back(QuantileTiming(after[position], SLICE_QUANTILE));
    }
    ++done.rounds;
    if (sharedThisRound) ++done.sharedRounds;
  }
};

// The seed of the shuffled orders of a block in a fresh process: the run's
// seed and the block's number, so that --seed repeats every block's orders.
uint64_t BlockSeed(uint64_t seed, std::size_t block) {
  return seed ^ (0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(block) + 1));
}

}  // namespace

const char* ClockName(TBenchClock clock) { return clock == TBenchClock::Thread ? "thread" : "wall"; }

double TimeByClock(const TPrecisionTiming& timing, TBenchClock clock) {
  return clock == TBenchClock::Thread ? timing.thread.total : timing.wall.total;
}

std::vector<double> EntryRatios(const TRepeatedEntry& entry, TBenchClock clock) {
  std::vector<double> ratios;
  for (std::size_t round = 0; round < entry.timings.size(); ++round)
    ratios.push_back(stats::BracketedRatio(TimeByClock(entry.baselineBefore[round], clock),
                                           TimeByClock(entry.timings[round], clock),
                                           TimeByClock(entry.baselineAfter[round], clock)));
  return ratios;
}

TRoundsDone RunPairedRounds(std::vector<TRepeatedEntry>& entries, const TTimeVisit& baseline, const TRoundPlan& plan,
                            const TSecondsClock& clock, const TRoundProgress& progress, const TCoreLook& look,
                            const TRoundsInFreshProcess& freshProcess) {
  if (plan.sweeps == 0) throw std::invalid_argument("a round needs at least one sweep");
  TRoundsHere here{entries, baseline, plan, progress, look, stats::TShuffledOrder(plan.seed), {}, false};
  const bool inBlocks = plan.roundsPerBlock > 0;
  const unsigned perStep = inBlocks ? plan.roundsPerBlock : 1;
  const bool fresh = inBlocks && freshProcess &&
                     std::none_of(entries.begin(), entries.end(),
                                  [](const TRepeatedEntry& entry) { return static_cast<bool>(entry.timeBracketed); });
  const double start = clock();
  TRoundsDone& done = here.done;
  done.freshProcesses = fresh;
  double lastStep = 0;
  while (true) {
    unsigned rounds = perStep;
    if (plan.precision) {
      if (done.rounds >= plan.rounds && SettleEntries(entries, plan)) {
        done.precisionReached = true;
        break;
      }
      // No round (or block) starts that would end after the time given.
      if (done.rounds > 0 && clock() - start + lastStep > plan.maxSeconds) break;
    } else if (done.rounds >= plan.rounds) {
      break;
    } else {
      rounds = std::min(perStep, plan.rounds - done.rounds);
    }
    const double stepStart = clock();
    std::vector<std::size_t> before(entries.size());
    for (std::size_t e = 0; e < entries.size(); ++e) before[e] = entries[e].timings.size();
    if (fresh) {
      if (progress)
        progress(0, 1, "rounds " + std::to_string(done.rounds + 1) + "-" + std::to_string(done.rounds + rounds) +
                           " in a fresh process");
      const TRoundsDone block = freshProcess(entries, rounds, BlockSeed(plan.seed, done.blocks));
      done.coreLooks += block.coreLooks;
      done.sharedLooks += block.sharedLooks;
      done.sharedRounds += block.sharedRounds;
      done.rounds += rounds;
    } else {
      for (unsigned r = 0; r < rounds; ++r) here.Round();
    }
    if (inBlocks) {
      ++done.blocks;
      for (std::size_t e = 0; e < entries.size(); ++e)
        if (entries[e].timings.size() > before[e]) entries[e].blocks.push_back(entries[e].timings.size() - before[e]);
    }
    lastStep = clock() - stepStart;
  }
  done.seconds = clock() - start;
  return done;
}

}  // namespace quarvel::engine
