#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "stats/PairedRanks.h"
#include "stats/PairedRatios.h"

namespace quarvel::stats {
namespace {

TEST(PairedRatiosTest, TheBaselineOnBothSidesCancelsALinearDrift) {
  struct TCase {
    double before, entry, after, ratio;
    const char* why;
  };
  // An entry that truly takes 2 against a baseline that takes 1, the clock
  // running slower by a fixed step per timing.
  const TCase cases[] = {
      {1.0, 2.0, 1.0, 2.0, "a steady machine"},
      {1.0, 2.0 * 1.1, 1.2, 2.0, "slowing down by 10 % per timing"},
      {1.2, 2.0 * 1.1, 1.0, 2.0, "speeding up by 10 % per timing"},
      {0.5, 0.5, 0.5, 1.0, "the same code twice"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_NEAR(BracketedRatio(c.before, c.entry, c.after), c.ratio, 1e-12);
  }
  EXPECT_THROW(BracketedRatio(0, 1, 1), std::invalid_argument);
  EXPECT_THROW(BracketedRatio(1, -1, 1), std::invalid_argument);
  EXPECT_THROW(BracketedRatio(1, 1, std::nan("")), std::invalid_argument);
}

TEST(PairedRatiosTest, RoundRatiosPairRoundByRound) {
  const std::vector<double> entry{2, 3, 8}, baseline{1, 2, 4};
  EXPECT_EQ(RoundRatios(entry, baseline), (std::vector<double>{2, 1.5, 2}));
  EXPECT_THROW(RoundRatios(entry, std::vector<double>{1, 2}), std::invalid_argument);
  EXPECT_THROW(RoundRatios(entry, std::vector<double>{1, 0, 4}), std::invalid_argument);
}

TEST(PairedRatiosTest, EstimatePrecisionAndNoiseFloorComputedByHand) {
  // Fifteen ratios 0.993, 0.994, ... 1.007 in shuffled order: the interval is
  // x(4) to x(12) (96.5 %), 0.996 to 1.004 around the median 1.000.
  std::vector<double> ratios;
  for (int i : {7, 0, 14, 3, 10, 1, 12, 5, 8, 2, 13, 4, 11, 6, 9}) ratios.push_back(0.993 + 0.001 * i);
  const TRatioEstimate estimate = EstimateRatio(ratios);
  EXPECT_EQ(estimate.rounds, 15u);
  EXPECT_NEAR(estimate.median, 1.000, 1e-12);
  EXPECT_NEAR(estimate.interval.low, 0.996, 1e-12);
  EXPECT_NEAR(estimate.interval.high, 1.004, 1e-12);
  EXPECT_NEAR(estimate.interval.coverage, 0.96484375, 1e-12);
  EXPECT_NEAR(RelativeHalfWidth(estimate), 0.004, 1e-12);
  EXPECT_NEAR(NoiseFloor(estimate), 0.004, 1e-12);

  struct TCase {
    double precision;
    bool within;
  };
  for (const TCase& c : {TCase{0.005, true}, TCase{0.004 + 1e-9, true}, TCase{0.0039, false}})
    EXPECT_EQ(WithinPrecision(estimate, c.precision), c.within) << c.precision;

  // Too few rounds for 95 %: never within precision, however narrow.
  const std::vector<double> five{1, 1, 1, 1, 1};
  EXPECT_FALSE(WithinPrecision(EstimateRatio(five), 0.5));
  EXPECT_TRUE(WithinPrecision(EstimateRatio(std::vector<double>(6, 1.0)), 0.0));

  // An A/A interval that misses 1 counts to its far end.
  EXPECT_NEAR(NoiseFloor({15, 1.02, {1.01, 1.03, 0.96}}), 0.03, 1e-12);
  EXPECT_NEAR(NoiseFloor({15, 0.98, {0.97, 0.99, 0.96}}), 0.03, 1e-12);
  EXPECT_THROW(EstimateRatio(std::vector<double>{}), std::invalid_argument);
}

TEST(ModeratedTTest, TheSizeOfTheDifferencesCountsAndTheTypicalVarianceOnlyWidens) {
  struct TCase {
    std::vector<double> differences;
    double typical;
    bool small;  // p below 0.001
    const char* why;
  };
  const TCase cases[] = {
      {{0.69, 0.70, 0.68}, 0.0001, true, "three rounds of a twofold difference"},
      {{0.01, 0.01, 0.01}, 0, true, "no variance at all: any difference is one"},
      {{0, 0, 0}, 0, false, "no difference and no variance"},
      {{0.69, 0.70, 0.68}, 1.0, false, "a typical pair far noisier than this one widens its variance"},
      {{0.3, -0.2, 0.4, -0.1}, 0.0, false, "the pair's own variance is never moderated away"},
      {{0.5}, 0.0001, false, "one round is no test"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    const double p = ModeratedTPValue(c.differences, c.typical);
    EXPECT_EQ(p < 0.001, c.small) << p;
    EXPECT_GE(p, 0.0);
    EXPECT_LE(p, 1.0);
  }
  // Its sign does not matter.
  EXPECT_DOUBLE_EQ(ModeratedTPValue(std::vector<double>{0.1, 0.12, 0.08}, 0.001),
                   ModeratedTPValue(std::vector<double>{-0.1, -0.12, -0.08}, 0.001));
}

TEST(HolmTest, StepsDownAndStopsAtTheFirstKept) {
  // Sorted: 0.005 <= 0.05/4, 0.01 <= 0.05/3, 0.03 > 0.05/2: stop; 0.04 is
  // kept though it lies below 0.05.
  const std::vector<double> p{0.01, 0.04, 0.03, 0.005};
  EXPECT_EQ(HolmRejections(p), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(HolmRejections(p, 0.2), (std::vector<bool>{true, true, true, true}));
  EXPECT_TRUE(HolmRejections(std::vector<double>{}).empty());
}

bool ShareAGroup(const TPairedRanking& ranking, std::size_t a, std::size_t b) {
  return ranking.firstGroup[a] <= ranking.lastGroup[b] && ranking.firstGroup[b] <= ranking.lastGroup[a];
}

TEST(PairedRanksTest, ClearDifferencesGiveOneGroupEachAndIdenticalCodeSharesOne) {
  // Twelve rounds; every entry moves with the round, so the paired ratios
  // are constant, except the twin's, which wobbles around the first entry.
  std::vector<std::vector<double>> ratios(4);
  for (int r = 0; r < 12; ++r) {
    const double round = 1 + 0.05 * (r % 3);
    ratios[0].push_back(2.0 * round);
    ratios[1].push_back(1.0 * round);
    ratios[2].push_back(3.0 * round);
    ratios[3].push_back(2.0 * round * (r % 2 == 0 ? 1.001 : 0.999));
  }
  const TPairedRanking ranking = RankPaired(ratios);
  EXPECT_EQ(ranking.comparisons, 6u);
  EXPECT_EQ(ranking.groupCount, 3u);
  EXPECT_EQ(ranking.firstGroup, (std::vector<std::size_t>{2, 1, 3, 2}));
  EXPECT_EQ(ranking.lastGroup, ranking.firstGroup);
  EXPECT_FALSE(ranking.apart[0][3]) << "the same code twice is never called different";
  EXPECT_TRUE(ranking.apart[1][2]);
  EXPECT_TRUE(ranking.apartByOthers.empty());
}

TEST(PairedRanksTest, AnIntransitiveMiddleEntryBelongsToBothGroups) {
  // A at 1.00 and C at 1.02 are apart in every round; B wobbles between
  // 0.995 and 1.025, below A or above C in turn, so neither can be told from B.
  std::vector<std::vector<double>> ratios(3);
  for (int r = 0; r < 12; ++r) {
    ratios[0].push_back(1.00);
    ratios[1].push_back(r % 2 == 0 ? 0.995 : 1.025);
    ratios[2].push_back(1.02);
  }
  const TPairedRanking ranking = RankPaired(ratios);
  EXPECT_EQ(ranking.order, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_TRUE(ranking.apart[0][2]);
  EXPECT_FALSE(ranking.apart[0][1]);
  EXPECT_FALSE(ranking.apart[1][2]);
  EXPECT_EQ(ranking.groupCount, 2u);
  EXPECT_EQ(ranking.firstGroup, (std::vector<std::size_t>{1, 1, 2}));
  EXPECT_EQ(ranking.lastGroup, (std::vector<std::size_t>{1, 2, 2}));
}

TEST(PairedRanksTest, ALadderOfCloseEntriesNeverChainsTheEndsTogether) {
  // Twenty entries 1 % apart, each with noise of its own of about 3 %: a
  // neighbour cannot be told apart, an entry ten steps away always can.
  const std::size_t count = 20;
  std::vector<std::vector<double>> ratios(count);
  for (std::size_t e = 0; e < count; ++e)
    for (std::size_t r = 0; r < 40; ++r) {
      const double noise = 0.015 * static_cast<double>(static_cast<int>((e * 7 + r * 13) % 5) - 2);
      ratios[e].push_back((1 + 0.01 * static_cast<double>(e)) * (1 + noise));
    }
  const TPairedRanking ranking = RankPaired(ratios);
  EXPECT_EQ(ranking.order.front(), 0u);
  EXPECT_EQ(ranking.order.back(), count - 1);
  EXPECT_GT(ranking.groupCount, 2u);
  EXPECT_NE(ranking.firstGroup[0], ranking.firstGroup[count - 1]);
  for (std::size_t a = 0; a < count; ++a)
    for (std::size_t b = a + 1; b < count; ++b) {
      if (ranking.apart[a][b]) {
        EXPECT_FALSE(ShareAGroup(ranking, a, b)) << a << " and " << b;
      }
      if (b >= a + 10) {
        EXPECT_TRUE(ranking.apart[a][b]) << a << " and " << b;
      }
    }
  EXPECT_FALSE(ranking.apart[3][4]);
}

// Ratios of a table of count entries, the fastest at 1 and each next one a
// step slower, in rounds with a planted noise of about 1 % of their own;
// the sign test could reject nothing with these few rounds.
std::vector<std::vector<double>> Ladder(std::size_t count, double step, std::size_t rounds) {
  std::vector<std::vector<double>> ratios(count);
  for (std::size_t e = 0; e < count; ++e)
    for (std::size_t r = 0; r < rounds; ++r) {
      const double noise = 0.005 * static_cast<double>(static_cast<int>((e * 7 + r * 3) % 5) - 2);
      ratios[e].push_back(std::pow(step, static_cast<double>(e)) * (1 + noise));
    }
  return ratios;
}

TEST(PairedRanksTest, FewRoundsTellLargeDifferencesApartAmongManyEntries) {
  struct TCase {
    std::size_t count;
    double step;
    std::size_t rounds, apartFrom;  // entry 0 is told from entry apartFrom and every later one
    const char* why;
  };
  const TCase cases[] = {
      {80, std::pow(6.0, 1.0 / 79), 5, 79, "the whole table in 5 rounds: fastest and slowest apart"},
      {80, std::pow(6.0, 1.0 / 79), 3, 31, "3 rounds tell a twofold difference apart among 80 entries"},
      {13, 1.12, 10, 1, "10 rounds tell 12 % apart among 13 entries"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    const TPairedRanking ranking = RankPaired(Ladder(c.count, c.step, c.rounds));
    for (std::size_t e = c.apartFrom; e < c.count; ++e) {
      EXPECT_TRUE(ranking.apart[0][e]) << e;
      EXPECT_FALSE(ShareAGroup(ranking, 0, e)) << e;
    }
  }
}

TEST(PairedRanksTest, EntriesAreOrderedByTheMediansTheListingShows) {
  // Block means put entry 1 first; the medians of the rounds, which the
  // listing shows, put entry 0 first: the order follows what is shown, and
  // the two, not told apart, share a rank either way.
  const std::vector<std::vector<double>> blockMeans{{1.01, 1.00, 1.02}, {1.00, 1.01, 1.00}};
  const TPairedRanking ranking = RankPairedInListedOrder(blockMeans, {0.998, 1.001});
  EXPECT_EQ(ranking.order, (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(ShareAGroup(ranking, 0, 1));
  EXPECT_EQ(RankPaired(blockMeans).order, (std::vector<std::size_t>{1, 0}));
  EXPECT_THROW(RankPairedInListedOrder(blockMeans, {1.0}), std::invalid_argument);
}

TEST(PairedRanksTest, OneRoundTellsNothingApartAndEmptyInputs) {
  const TPairedRanking few = RankPaired({{1}, {3}});
  EXPECT_EQ(few.groupCount, 1u);
  EXPECT_FALSE(few.apart[0][1]);
  EXPECT_EQ(RankPaired({}).groupCount, 0u);
  EXPECT_THROW(RankPaired({{1.0}, {}}), std::invalid_argument);
}

}  // namespace
}  // namespace quarvel::stats
