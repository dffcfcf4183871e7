// The paired ratios of the finely interleaved timing: a slow round slows
// both contestants of that round and must not move their ratio, and the
// quartiles interpolate between the sorted ratios.
#include "bench/InterleavedRounds.h"

#include <gtest/gtest.h>

namespace quarvel::bench {
namespace {

TEST(InterleavedRounds, ARoundSlowForBothLeavesTheRatio) {
  // Round 2 runs ten times slower for both; a is half of b in every round.
  const TPairedRatio ratio = PairedRatio({1, 10, 1, 1, 1}, {2, 20, 2, 2, 2});
  EXPECT_DOUBLE_EQ(ratio.median, 0.5);
  EXPECT_DOUBLE_EQ(ratio.lowerQuartile, 0.5);
  EXPECT_DOUBLE_EQ(ratio.upperQuartile, 0.5);
}

TEST(InterleavedRounds, QuartilesInterpolateBetweenRatios) {
  const TPairedRatio ratio = PairedRatio({4, 1, 3, 2}, {1, 1, 1, 1});
  EXPECT_DOUBLE_EQ(ratio.median, 2.5);
  EXPECT_DOUBLE_EQ(ratio.lowerQuartile, 1.75);
  EXPECT_DOUBLE_EQ(ratio.upperQuartile, 3.25);
  EXPECT_DOUBLE_EQ(MedianOf({5, 1, 3}), 3);
}

int32_t AlwaysZero(CountedString, CountedString, int32_t) { return 0; }

TEST(InterleavedRounds, EveryContestantHasATimeInEveryRound) {
  TWorkload workload{"one call", {}, 0, {}, 0};
  workload.strings = {SharedString("ab"), SharedString("xxab")};
  workload.calls.push_back({workload.strings[0].Handle(), workload.strings[1].Handle(), 1});
  std::mt19937 random(3);
  const TRoundTimes times = TimeInRounds({AlwaysZero, AlwaysZero, AlwaysZero}, workload, 7, random);
  ASSERT_EQ(times.seconds.size(), 3u);
  for (const std::vector<double>& rounds : times.seconds) {
    ASSERT_EQ(rounds.size(), 7u);
    for (double seconds : rounds) EXPECT_GT(seconds, 0);
  }
}

}  // namespace
}  // namespace quarvel::bench
