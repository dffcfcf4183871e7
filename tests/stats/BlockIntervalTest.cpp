// The interval over blocks against runs drawn from a planted model: each
// run is a number of processes (blocks), each process puts an entry at a
// speed of its own for its lifetime (a state drawn once per process), and
// the rounds within a process wobble a little around it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "stats/BlockInterval.h"
#include "stats/SampleStatistics.h"

namespace quarvel::stats {
namespace {

struct TPlantedRuns {
  double processSpread;  // the standard deviation of a process's state, in logarithms
  double roundSpread;    // of a round within a process
  std::size_t blocks, roundsPerBlock;
  std::mt19937_64 random{42};

  std::vector<double> Run() {
    std::normal_distribution<double> process(0, processSpread), round(0, roundSpread);
    std::vector<double> ratios;
    for (std::size_t b = 0; b < blocks; ++b) {
      const double state = process(random);
      for (std::size_t r = 0; r < roundsPerBlock; ++r) ratios.push_back(0.5 * std::exp(state + round(random)));
    }
    return ratios;
  }
};

// The share of pairs of runs in which the first run's interval holds the
// second run's median, over many pairs.
template <typename TEstimate>
double Coverage(TPlantedRuns& runs, TEstimate estimate, std::size_t pairs = 400) {
  std::size_t covered = 0;
  for (std::size_t p = 0; p < pairs; ++p) {
    const TRatioEstimate first = estimate(runs.Run());
    const double next = Median(runs.Run());
    if (first.interval.low <= next && next <= first.interval.high) ++covered;
  }
  return static_cast<double>(covered) / static_cast<double>(pairs);
}

TEST(BlockIntervalTest, TheIntervalOverBlocksHoldsTheNextRunsMedianWhereTheRoundsOneDoesNot) {
  struct TCase {
    double processSpread, roundSpread;
    std::size_t blocks, roundsPerBlock;
    const char* why;
  };
  const TCase cases[] = {
      {0.010, 0.003, 8, 2, "the process's state dominates, as on this machine"},
      {0.010, 0.003, 3, 2, "three blocks: wide, still covering"},
      {0.004, 0.004, 6, 3, "state and rounds alike"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    TPlantedRuns runs{c.processSpread, c.roundSpread, c.blocks, c.roundsPerBlock};
    const std::vector<std::size_t> sizes(c.blocks, c.roundsPerBlock);
    // Every block's rounds as if from one process.
    const double byRounds = Coverage(runs, [](const std::vector<double>& ratios) { return EstimateRatio(ratios); });
    const double byBlocks = Coverage(runs, [&](const std::vector<double>& ratios) {
      return EstimateRatioOverBlocks(ratios, sizes, c.processSpread * c.processSpread);
    });
    EXPECT_LT(byRounds, 0.9) << "the order statistics of the rounds take no account of the processes";
    EXPECT_GE(byBlocks, 0.93);
  }
}

TEST(BlockIntervalTest, TheIntervalIsNoWiderThanTheBlocksSpreadAsks) {
  // Identical blocks and no typical spread: the interval is the median
  // itself; a typical spread widens an entry whose own blocks agree, an
  // entry's own wider spread is never moderated down to the typical one.
  const std::vector<double> same{2, 2, 2, 2, 2, 2};
  const std::vector<std::size_t> threeOfTwo{2, 2, 2};
  const TRatioEstimate exact = EstimateRatioOverBlocks(same, threeOfTwo, 0);
  EXPECT_DOUBLE_EQ(exact.interval.low, 2);
  EXPECT_DOUBLE_EQ(exact.interval.high, 2);
  EXPECT_DOUBLE_EQ(exact.interval.coverage, 0.95);
  const TRatioEstimate borrowed = EstimateRatioOverBlocks(same, threeOfTwo, 1e-4);
  EXPECT_LT(borrowed.interval.low, 2);
  EXPECT_GT(borrowed.interval.high, 2);

  const std::vector<double> spread{1.9, 1.9, 2.0, 2.0, 2.1, 2.1};
  const double own = BlockVariance(BlockMedians(spread, threeOfTwo));
  const TRatioEstimate alone = EstimateRatioOverBlocks(spread, threeOfTwo, own);
  const TRatioEstimate belowTypical = EstimateRatioOverBlocks(spread, threeOfTwo, own / 100);
  EXPECT_DOUBLE_EQ(alone.interval.high, belowTypical.interval.high) << "never below the entry's own";
  EXPECT_DOUBLE_EQ(alone.median, 2.0);
  EXPECT_NEAR(alone.interval.low * alone.interval.high, 4.0, 1e-12) << "symmetric in logarithms";
}

TEST(BlockIntervalTest, OneBlockFallsBackToTheRoundsAndBadBlocksAreRefused) {
  const std::vector<double> ratios{1.0, 1.1, 0.9, 1.05, 0.95, 1.02, 0.98};
  const TRatioEstimate rounds = EstimateRatio(ratios);
  const TRatioEstimate oneBlock = EstimateRatioOverBlocks(ratios, std::vector<std::size_t>{7}, 1e-4);
  EXPECT_EQ(oneBlock.interval.low, rounds.interval.low);
  EXPECT_EQ(oneBlock.interval.high, rounds.interval.high);
  EXPECT_THROW(BlockMedians(ratios, std::vector<std::size_t>{3, 3}), std::invalid_argument);
  EXPECT_THROW(BlockMedians(ratios, std::vector<std::size_t>{7, 0}), std::invalid_argument);
  const std::vector<double> means = BlockMeans(std::vector<double>{1, 4, 2, 8, 3}, std::vector<std::size_t>{2, 2, 1});
  ASSERT_EQ(means.size(), 3u);
  for (std::size_t b = 0; b < 3; ++b) EXPECT_NEAR(means[b], (std::vector<double>{2, 4, 3})[b], 1e-12) << "geometric";
  EXPECT_THROW(BlockMeans(ratios, std::vector<std::size_t>{3, 3}), std::invalid_argument);
  EXPECT_EQ(TypicalBlockVariance({}), 0);
  EXPECT_EQ(TypicalBlockVariance({3e-4, 1e-4, 2e-4}), 2e-4);
}

}  // namespace
}  // namespace quarvel::stats
