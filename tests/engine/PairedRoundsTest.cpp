// The paired rounds on a planted machine: a deterministic clock whose
// timings come from fixed costs, slowed by a planted drift (a little more
// with every timing), planted bursts (chosen timings much slower) and a
// planted shared core (chosen timings slowed by each routine's own factor),
// so that every ratio, interval and stopping point can be worked out by hand.
// Each visit is one slice.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/EngineErrors.h"
#include "engine/PairedRounds.h"
#include "engine/RoundFigures.h"
#include "stats/PairedRanks.h"
#include "stats/SampleStatistics.h"

namespace quarvel::engine {
namespace {

class TPlantedMachine {
 public:
  double drift = 0;                   // each timing takes this fraction longer than the one before
  std::set<std::size_t> bursts;       // timings (0-based, in the order taken) that take BURST times longer
  static constexpr double BURST = 1.5;
  std::function<bool(std::size_t)> shared;  // timings on a core that also runs other work

  // A timing that takes cost seconds at the start, times the drift and any
  // burst, and sharedCost times that on a shared core; extra (optional)
  // multiplies the n-th timing of this entry.
  TTimeVisit Timing(double cost, std::function<double(unsigned)> extra = {}, double sharedCost = 1) {
    return [this, cost, extra, sharedCost, calls = 0u](bool) mutable {
      double taken = cost * (1 + drift * static_cast<double>(timings_));
      if (bursts.count(timings_) > 0) taken *= BURST;
      if (shared && shared(timings_)) taken *= sharedCost;
      if (extra) taken *= extra(calls++);
      ++timings_;
      seconds_ += taken;
      TPrecisionTiming timing;
      timing.wall = {taken, taken, taken};
      timing.thread = timing.wall;
      return TSliceTimings{timing};
    };
  }

  TSecondsClock Clock() {
    return [this] { return seconds_; };
  }

 private:
  std::size_t timings_ = 0;
  double seconds_ = 0;
};

TRepeatedEntry Planted(const std::string& name, TTimeVisit timeVisit) {
  TRepeatedEntry entry;
  entry.name = name;
  entry.timeVisit = std::move(timeVisit);
  return entry;
}

TRoundsDone RunPlanted(std::vector<TRepeatedEntry>& entries, TPlantedMachine& machine, const TRoundPlan& plan,
                       double baselineSharedCost = 1) {
  return RunPairedRounds(entries, machine.Timing(1.0, {}, baselineSharedCost), plan, machine.Clock(), {});
}

double MedianRatio(const TRepeatedEntry& entry) {
  return stats::Median(EntryRatios(entry, TBenchClock::Thread));
}

double MedianTime(const TRepeatedEntry& entry) {
  std::vector<double> times;
  for (const TPrecisionTiming& timing : entry.timings) times.push_back(timing.thread.total);
  return stats::Median(times);
}

TEST(PairedRoundsTest, PairingCancelsAPlantedDriftThatMovesTheTimesThemselves) {
  // The machine gets 2 % slower with every timing: over 15 rounds of four
  // entries the times grow by more than half, the ratios stay exact.
  TPlantedMachine machine;
  machine.drift = 0.02;
  std::vector<TRepeatedEntry> entries{Planted("twice", machine.Timing(2.0)), Planted("half", machine.Timing(0.5)),
                                      Planted("same", machine.Timing(1.0)), Planted("self", machine.Timing(1.0))};
  const TRoundsDone done = RunPlanted(entries, machine, {15, std::nullopt, 0, 7, TBenchClock::Thread});
  EXPECT_EQ(done.rounds, 15u);
  const std::map<std::string, double> truth{{"twice", 2.0}, {"half", 0.5}, {"same", 1.0}, {"self", 1.0}};
  for (const TRepeatedEntry& entry : entries) {
    SCOPED_TRACE(entry.name);
    ASSERT_EQ(entry.timings.size(), 15u);
    ASSERT_EQ(entry.baselineBefore.size(), 15u);
    for (double ratio : EntryRatios(entry, TBenchClock::Thread)) EXPECT_NEAR(ratio, truth.at(entry.name), 1e-9);
    EXPECT_GT(MedianTime(entry), truth.at(entry.name) * 1.2) << "the drift moves the unpaired figure";
  }
}

TEST(PairedRoundsTest, BurstsMoveAFewRoundsAndNeitherTheMedianRatioNorTheRanks) {
  // Every eleventh timing is a burst: a round whose entry or baseline timing
  // it hits gives a wrong ratio, most rounds give the true one.
  TPlantedMachine machine;
  machine.drift = 0.001;
  for (std::size_t timing = 3; timing < 400; timing += 11) machine.bursts.insert(timing);
  std::vector<TRepeatedEntry> entries{Planted("fast", machine.Timing(0.9)), Planted("slow", machine.Timing(1.2)),
                                      Planted("self", machine.Timing(1.0))};
  RunPlanted(entries, machine, {20, std::nullopt, 0, 11, TBenchClock::Thread});
  std::size_t spoiled = 0;
  for (const TRepeatedEntry& entry : entries)
    for (double ratio : EntryRatios(entry, TBenchClock::Thread))
      if (std::abs(ratio / MedianRatio(entry) - 1) > 1e-9) ++spoiled;
  EXPECT_GT(spoiled, 5u) << "the bursts hit some rounds";
  EXPECT_NEAR(MedianRatio(entries[0]), 0.9, 1e-9);
  EXPECT_NEAR(MedianRatio(entries[1]), 1.2, 1e-9);
  EXPECT_NEAR(MedianRatio(entries[2]), 1.0, 1e-9);

  const stats::TPairedRanking ranking = stats::RankPaired(
      {EntryRatios(entries[0], TBenchClock::Thread), EntryRatios(entries[1], TBenchClock::Thread)});
  EXPECT_TRUE(ranking.apart[0][1]);
  EXPECT_EQ(ranking.firstGroup, (std::vector<std::size_t>{1, 2}));
}

TEST(PairedRoundsTest, SweepsVisitEveryEntrySeveralTimesARoundAndKeepToTheFastVisits) {
  // Three sweeps a round: the first visit of each round to "spiky" is 50 %
  // slow, which cannot move the round's low quantile of three.
  // An entry timed in a child is visited once a round, in the first sweep.
  TPlantedMachine machine;
  unsigned childVisits = 0;
  TRepeatedEntry child;
  child.name = "child";
  child.timeBracketed = [&childVisits](bool firstVisit) {
    EXPECT_EQ(firstVisit, childVisits == 0);
    ++childVisits;
    TPrecisionTiming baseline, entry;
    baseline.wall = baseline.thread = {1, 1, 1};
    entry.wall = entry.thread = {3, 3, 3};
    return TBracketedTiming{baseline, entry, baseline};
  };
  std::vector<TRepeatedEntry> entries{
      Planted("spiky", machine.Timing(2.0, [](unsigned call) { return call % 3 == 0 ? 1.5 : 1.0; })),
      std::move(child), Planted("self", machine.Timing(1.0))};
  TRoundPlan plan{4, std::nullopt, 0, 9, TBenchClock::Thread};
  plan.sweeps = 3;
  RunPlanted(entries, machine, plan);
  EXPECT_EQ(childVisits, 4u);
  const std::map<std::string, double> truth{{"spiky", 2.0}, {"child", 3.0}, {"self", 1.0}};
  for (const TRepeatedEntry& entry : entries) {
    SCOPED_TRACE(entry.name);
    ASSERT_EQ(entry.timings.size(), 4u) << "one timing a round, whatever the sweeps";
    ASSERT_EQ(entry.baselineAfter.size(), 4u);
    for (double ratio : EntryRatios(entry, TBenchClock::Thread)) EXPECT_NEAR(ratio, truth.at(entry.name), 1e-9);
  }
}

TEST(PairedRoundsTest, TheRatioKeepsToACoreOfItsOwnHoweverMuchOfTheRunIsShared) {
  // On a shared core the baseline takes 57 % longer and "scans" only 10 %,
  // so the ratio of the two itself changes (2.2 / 1.57 instead of 2). Two
  // runs, one shared at 3 of every 10 timings and one at 7: each round keeps
  // to the slices on a core of its own, and both runs give the ratio 2.
  for (std::size_t sharedOfTen : {3u, 7u}) {
    SCOPED_TRACE(sharedOfTen);
    TPlantedMachine machine;
    machine.shared = [sharedOfTen](std::size_t timing) { return timing % 10 < sharedOfTen; };
    std::vector<TRepeatedEntry> entries{Planted("scans", machine.Timing(2.0, {}, 1.1)),
                                        Planted("self", machine.Timing(1.0, {}, 1.57))};
    TRoundPlan plan{9, std::nullopt, 0, 13, TBenchClock::Thread};
    plan.sweeps = 10;
    RunPlanted(entries, machine, plan, 1.57);
    EXPECT_NEAR(MedianRatio(entries[0]), 2.0, 1e-9);
    EXPECT_NEAR(MedianRatio(entries[1]), 1.0, 1e-9);
  }
}

TEST(PairedRoundsTest, ThePrecisionTargetStopsAtTheFirstRoundThatReachesIt) {
  // The entry's first three timings are 5 % slow, all later ones exact: the
  // upper end of the interval, x(n+1-k), leaves the three slow ratios first
  // at n = 15 (k = 4; at n = 14, k is 3).
  TPlantedMachine machine;
  std::vector<TRepeatedEntry> entries{
      Planted("settles", machine.Timing(2.0, [](unsigned call) { return call < 3 ? 1.05 : 1.0; })),
      Planted("self", machine.Timing(1.0))};
  const TRoundsDone done = RunPlanted(entries, machine, {6, 0.01, 1000, 3, TBenchClock::Thread});
  EXPECT_TRUE(done.precisionReached);
  EXPECT_EQ(done.rounds, 15u);
  const stats::TRatioEstimate estimate = stats::EstimateRatio(EntryRatios(entries[0], TBenchClock::Thread));
  EXPECT_NEAR(estimate.interval.high, 2.0, 1e-9);
  EXPECT_NEAR(estimate.interval.low, 2.0, 1e-9);
}

TEST(PairedRoundsTest, TheTimeLimitEndsARunThatNeverReachesThePrecision) {
  // A round takes 6 s (baseline 1, entry 2, baseline 1, self 1, baseline 1):
  // with 20 s, a fourth round would end at 24 s and does not start.
  TPlantedMachine machine;
  std::vector<TRepeatedEntry> entries{
      Planted("wobbles", machine.Timing(2.0, [](unsigned call) { return call % 2 == 0 ? 1.1 : 0.9; })),
      Planted("self", machine.Timing(1.0))};
  const TRoundsDone done = RunPlanted(entries, machine, {2, 0.01, 20, 5, TBenchClock::Thread});
  EXPECT_FALSE(done.precisionReached);
  EXPECT_EQ(done.rounds, 3u);
  EXPECT_NEAR(done.seconds, 18.0, 0.2);  // the wobble makes a round 5.8 or 6.2 s
}

TEST(PairedRoundsTest, AnEntryWhoseIntervalGotThereIsNotVisitedAgain) {
  // "exact" reaches any precision in the first rounds; "wobbles" never
  // does, so the run goes on to its time limit with "exact" settled. The
  // looks find the core shared before every third visit.
  TPlantedMachine machine;
  std::vector<TRepeatedEntry> entries{
      Planted("exact", machine.Timing(2.0)),
      Planted("wobbles", machine.Timing(3.0, [](unsigned call) { return call % 2 == 0 ? 1.1 : 0.9; })),
      Planted("self", machine.Timing(1.0))};
  TRoundPlan plan{6, 0.01, 200, 5, TBenchClock::Thread};
  plan.reference = TReference::Baseline;
  unsigned looks = 0;
  const TRoundsDone done =
      RunPairedRounds(entries, machine.Timing(1.0), plan, machine.Clock(), {}, [&looks] { return looks++ % 3 == 0; });
  EXPECT_FALSE(done.precisionReached);
  EXPECT_TRUE(entries[0].settled);
  EXPECT_EQ(entries[0].timings.size(), 6u) << "settled after the first rounds";
  EXPECT_FALSE(entries[1].settled);
  EXPECT_GT(entries[1].timings.size(), 6u);
  EXPECT_EQ(entries[2].timings.size(), done.rounds) << "the A/A pair runs in every round";
  EXPECT_GT(done.sharedRounds, 0u);
  EXPECT_LE(done.sharedRounds, done.rounds);
  EXPECT_EQ(done.sharedLooks, (done.coreLooks + 2) / 3);
}

TEST(PairedRoundsTest, AFailingEntryStopsAndAFailingBaselineIsAnError) {
  TPlantedMachine machine;
  TTimeVisit faults = [](bool) { return TSliceTimings{FailedTiming("fault: signal 11")}; };
  std::vector<TRepeatedEntry> entries{Planted("faults", faults), Planted("works", machine.Timing(2.0)),
                                      Planted("self", machine.Timing(1.0))};
  RunPlanted(entries, machine, {4, std::nullopt, 0, 1, TBenchClock::Thread});
  EXPECT_EQ(entries[0].failure, "fault: signal 11");
  EXPECT_TRUE(entries[0].timings.empty());
  EXPECT_EQ(entries[1].timings.size(), 4u);

  std::vector<TRepeatedEntry> more{Planted("works", machine.Timing(2.0))};
  try {
    RunPairedRounds(more, faults, {4, std::nullopt, 0, 1, TBenchClock::Thread}, machine.Clock(), {});
    ADD_FAILURE() << "a failing baseline gives no ratios";
  } catch (const TBaselineFailure& error) {
    EXPECT_NE(std::string(error.what()).find("fault: signal 11"), std::string::npos) << error.what();
  }
}

// Two runs of four entries and their A/A pair on a machine where the
// reference code ("ref", which is also the baseline) runs 23 % slower in
// some rounds: in the first ten of fifteen in one run, in the last five in
// the other. The other entries keep their speed throughout.
std::vector<TRepeatedEntry> RunWithATwoSpeedReference(std::size_t firstSlow, std::size_t lastSlow) {
  TPlantedMachine machine;
  const auto switching = [firstSlow, lastSlow](unsigned perRound) {
    return [firstSlow, lastSlow, perRound](unsigned call) {
      const std::size_t round = call / perRound;
      return round >= firstSlow && round <= lastSlow ? 1.23 : 1.0;
    };
  };
  std::vector<TRepeatedEntry> entries{Planted("ref", machine.Timing(1.0, switching(1))),
                                      Planted("twice", machine.Timing(2.0)), Planted("half", machine.Timing(0.5)),
                                      Planted("same", machine.Timing(1.0)),
                                      Planted("self", machine.Timing(1.0, switching(1)))};
  // The baseline is timed once before the first entry of a round and after each.
  RunPairedRounds(entries, machine.Timing(1.0, {}, 1), {15, std::nullopt, 0, 21, TBenchClock::Thread},
                  machine.Clock(), {});
  return entries;
}

TEST(RoundFiguresTest, AReferenceOfAllEntriesDoesNotFollowOneEntrysTwoSpeeds) {
  // The baseline here keeps its speed while "ref" switches: the figure
  // relative to "ref" itself is what a one-entry reference gives, so "ref"
  // stands in as the baseline by dividing by its times.
  const std::vector<TRepeatedEntry> mostlySlow = RunWithATwoSpeedReference(0, 9);
  const std::vector<TRepeatedEntry> mostlyFast = RunWithATwoSpeedReference(10, 14);
  const auto toRef = [](const std::vector<TRepeatedEntry>& run, std::size_t e) {
    std::vector<double> ratios;
    for (std::size_t r = 0; r < run[e].timings.size(); ++r)
      ratios.push_back(run[e].timings[r].thread.total / run[0].timings[r].thread.total);
    return stats::Median(ratios);
  };
  // One entry as the reference: every ratio moves by its switch between runs.
  EXPECT_GT(toRef(mostlyFast, 1) / toRef(mostlySlow, 1), 1.2);

  const TRoundFigures slow = FiguresOfRounds(mostlySlow, TReference::AllEntries, TBenchClock::Thread);
  const TRoundFigures fast = FiguresOfRounds(mostlyFast, TReference::AllEntries, TBenchClock::Thread);
  ASSERT_EQ(slow.reference, TReference::AllEntries);
  EXPECT_EQ(slow.referenceEntries, (std::vector<std::size_t>{0, 1, 2, 3}));
  for (std::size_t e = 1; e < 4; ++e) {
    SCOPED_TRACE(mostlySlow[e].name);
    // The switch of one of four entries moves the geometric mean of their
    // medians by its fourth root, 1.23^(1/4): 5.3 % here, against the 23 %
    // of the one-entry reference; the whole table's 80 entries, 0.26 %.
    EXPECT_NEAR(fast.entries[e]->ratio.median / slow.entries[e]->ratio.median, std::pow(1.23, 0.25), 1e-9);
    EXPECT_NEAR(slow.entries[e]->ratio.interval.high / slow.entries[e]->ratio.interval.low, 1, 1e-9);
    EXPECT_FALSE(slow.entries[e]->twoSpeeds);
  }
  ASSERT_TRUE(slow.entries[0]->twoSpeeds);
  EXPECT_NEAR(slow.entries[0]->twoSpeeds->fast, 1.0, 1e-9);
  EXPECT_NEAR(slow.entries[0]->twoSpeeds->slow, 1.23, 1e-9);
  EXPECT_EQ(slow.entries[0]->twoSpeeds->slowRounds, 10u);
  EXPECT_EQ(slow.entries[0]->twoSpeeds->rounds, 15u);
  ASSERT_TRUE(fast.baselineTwoSpeeds) << "the A/A pair times the baseline's code";
  EXPECT_EQ(fast.baselineTwoSpeeds->slowRounds, 5u);

  // The baseline as the reference, as --baseline asks.
  const TRoundFigures byBaseline = FiguresOfRounds(mostlySlow, TReference::Baseline, TBenchClock::Thread);
  EXPECT_EQ(byBaseline.reference, TReference::Baseline);
  EXPECT_TRUE(byBaseline.referenceEntries.empty());
  EXPECT_NEAR(byBaseline.entries[1]->ratio.median, 2.0, 1e-9);
}

TEST(RoundFiguresTest, AReferenceOfAllEntriesMovesWithADriftOfTheWholeMachine) {
  // Every timing 0.2 % slower than the one before: over 15 rounds the
  // times grow by a third, the ratios to the round's reference stay put.
  TPlantedMachine machine;
  machine.drift = 0.002;
  std::vector<TRepeatedEntry> entries{Planted("twice", machine.Timing(2.0)), Planted("half", machine.Timing(0.5)),
                                      Planted("same", machine.Timing(1.0)), Planted("self", machine.Timing(1.0))};
  RunPlanted(entries, machine, {15, std::nullopt, 0, 7, TBenchClock::Thread});
  const TRoundFigures figures = FiguresOfRounds(entries, TReference::AllEntries, TBenchClock::Thread);
  const double level = std::cbrt(2.0 * 0.5 * 1.0);
  const std::map<std::string, double> truth{{"twice", 2.0 / level}, {"half", 0.5 / level}, {"same", 1.0 / level}};
  for (std::size_t e = 0; e < 3; ++e) {
    SCOPED_TRACE(entries[e].name);
    EXPECT_GT(MedianTime(entries[e]) / truth.at(entries[e].name) / level, 1.1) << "the drift moves the times";
    EXPECT_NEAR(figures.entries[e]->ratio.median / truth.at(entries[e].name), 1, 0.015);
    EXPECT_FALSE(figures.entries[e]->twoSpeeds) << "a drift is no second speed";
  }
}

// A machine on which where a process lands sets each routine's speed for
// the life of the process: every fresh process draws each entry's own
// factor (about 1.5 % apart), and its rounds wobble by a few tenths of a
// per cent. One run in one process keeps one state; a run in blocks, each
// a fresh process, meets a new state per block.
class TProcessStates {
 public:
  explicit TProcessStates(uint64_t seed) : random_(seed) {}

  void NewProcess() {
    std::normal_distribution<double> state(0, 0.015);
    for (double& factor : factors_) factor = std::exp(state(random_));
  }

  // Entry e's timing: cost times its process's factor and a wobble.
  TTimeVisit Timing(std::size_t e, double cost) {
    return [this, e, cost](bool) {
      std::normal_distribution<double> wobble(0, 0.003);
      const double taken = cost * factors_.at(e) * std::exp(wobble(random_));
      TPrecisionTiming timing;
      timing.wall = {taken, taken, taken};
      timing.thread = timing.wall;
      return TSliceTimings{timing};
    };
  }

 private:
  std::mt19937_64 random_;
  std::vector<double> factors_ = std::vector<double>(5, 1.0);
};

struct TStateRun {
  std::vector<double> medians, lows, highs;  // per entry but the A/A pair
};

// One run of 16 rounds of four entries: in one process, or in blocks of two
// rounds each in a fresh process.
TStateRun RunOnProcessStates(uint64_t seed, bool freshBlocks) {
  TProcessStates states(seed);
  states.NewProcess();
  std::vector<TRepeatedEntry> entries{Planted("a", states.Timing(0, 2.0)), Planted("b", states.Timing(1, 0.5)),
                                      Planted("c", states.Timing(2, 1.0)), Planted("d", states.Timing(3, 1.5)),
                                      Planted("self", states.Timing(4, 1.0))};
  const TTimeVisit baseline = states.Timing(4, 1.0);
  double seconds = 0;
  const TSecondsClock clock = [&seconds] { return seconds += 1; };
  TRoundPlan plan{16, std::nullopt, 0, seed, TBenchClock::Thread};
  plan.reference = TReference::AllEntries;
  TRoundsInFreshProcess fresh;
  if (freshBlocks) {
    plan.roundsPerBlock = 2;
    fresh = [&](std::vector<TRepeatedEntry>& timed, unsigned rounds, uint64_t blockSeed) {
      states.NewProcess();
      return RunPairedRounds(timed, baseline, {rounds, std::nullopt, 0, blockSeed, TBenchClock::Thread}, clock, {});
    };
  }
  const TRoundsDone done = RunPairedRounds(entries, baseline, plan, clock, {}, {}, fresh);
  EXPECT_EQ(done.rounds, 16u);
  EXPECT_EQ(done.freshProcesses, freshBlocks);
  const TRoundFigures figures = FiguresOfRounds(entries, TReference::AllEntries, TBenchClock::Thread);
  TStateRun run;
  for (std::size_t e = 0; e < 4; ++e) {
    if (freshBlocks) {
      EXPECT_EQ(entries[e].blocks, std::vector<std::size_t>(8, 2));
    }
    run.medians.push_back(figures.entries[e]->ratio.median);
    run.lows.push_back(figures.entries[e]->ratio.interval.low);
    run.highs.push_back(figures.entries[e]->ratio.interval.high);
  }
  return run;
}

// The share of (entry, run, other run) cases in which the other run's
// median lies inside the run's interval, over eight runs.
double CoverageOverRuns(bool freshBlocks) {
  std::vector<TStateRun> runs;
  for (uint64_t seed = 1; seed <= 8; ++seed) runs.push_back(RunOnProcessStates(seed, freshBlocks));
  std::size_t covered = 0, cases = 0;
  for (std::size_t i = 0; i < runs.size(); ++i)
    for (std::size_t j = 0; j < runs.size(); ++j)
      for (std::size_t e = 0; i != j && e < 4; ++e) {
        ++cases;
        if (runs[i].lows[e] <= runs[j].medians[e] && runs[j].medians[e] <= runs[i].highs[e]) ++covered;
      }
  return static_cast<double>(covered) / static_cast<double>(cases);
}

TEST(RoundFiguresTest, BlocksInFreshProcessesGiveIntervalsThatHoldTheNextRun) {
  EXPECT_LT(CoverageOverRuns(false), 0.5) << "one process's rounds see one state";
  EXPECT_GE(CoverageOverRuns(true), 0.9);
}

TEST(PairedRoundsTest, APrecisionInBlocksWaitsForEnoughBlocksAndSettlesAtABlocksEnd) {
  // Exact timings reach any precision at once; still no entry settles
  // before MIN_PRECISION_BLOCKS blocks, and a block is never cut short.
  TPlantedMachine machine;
  std::vector<TRepeatedEntry> entries{Planted("exact", machine.Timing(2.0)), Planted("also", machine.Timing(0.5)),
                                      Planted("self", machine.Timing(1.0))};
  TRoundPlan plan{2, 0.01, 1000, 3, TBenchClock::Thread};
  plan.roundsPerBlock = 3;
  plan.reference = TReference::AllEntries;
  unsigned freshBlocks = 0;
  const TRoundsInFreshProcess fresh = [&](std::vector<TRepeatedEntry>& timed, unsigned rounds, uint64_t seed) {
    ++freshBlocks;
    return RunPairedRounds(timed, machine.Timing(1.0), {rounds, std::nullopt, 0, seed, TBenchClock::Thread},
                           machine.Clock(), {});
  };
  const TRoundsDone done = RunPairedRounds(entries, machine.Timing(1.0), plan, machine.Clock(), {}, {}, fresh);
  EXPECT_TRUE(done.precisionReached);
  EXPECT_EQ(done.blocks, MIN_PRECISION_BLOCKS);
  EXPECT_EQ(freshBlocks, MIN_PRECISION_BLOCKS);
  EXPECT_EQ(done.rounds, 3 * MIN_PRECISION_BLOCKS);
  EXPECT_EQ(entries[0].blocks, std::vector<std::size_t>(MIN_PRECISION_BLOCKS, 3));
}

}  // namespace
}  // namespace quarvel::engine
