#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "stats/ShuffledOrder.h"

namespace quarvel::stats {
namespace {

std::vector<std::size_t> Identity(std::size_t count) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  return order;
}

TEST(ShuffledOrderTest, OneSeedGivesTheSameOrdersEverywhere) {
  // Recorded once: the orders depend only on the seed, not on the machine or
  // the standard library, so a printed seed repeats a run anywhere.
  TShuffledOrder order(20261221);
  EXPECT_EQ(order.Next(8), (std::vector<std::size_t>{3, 4, 5, 2, 6, 1, 7, 0}));
  EXPECT_EQ(order.Next(8), (std::vector<std::size_t>{2, 7, 1, 0, 4, 5, 6, 3}));
}

TEST(ShuffledOrderTest, EveryRepetitionIsAFreshPermutation) {
  TShuffledOrder order(7);
  std::vector<std::vector<std::size_t>> seen;
  for (int repetition = 0; repetition < 15; ++repetition) {
    std::vector<std::size_t> next = order.Next(81);
    std::vector<std::size_t> sorted = next;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, Identity(81)) << "repetition " << repetition;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), next), 0) << "repetition " << repetition << " repeats an order";
    seen.push_back(std::move(next));
  }
  TShuffledOrder same(7), other(8);
  EXPECT_EQ(same.Next(81), seen[0]);
  EXPECT_NE(other.Next(81), seen[0]);
}

TEST(ShuffledOrderTest, EachEntryComesFirstAboutEquallyOften) {
  // A biased shuffle (the classic swap with any position) shows up here.
  TShuffledOrder order(1);
  constexpr std::size_t COUNT = 5, ROUNDS = 20000;
  std::size_t first[COUNT] = {};
  for (std::size_t round = 0; round < ROUNDS; ++round) ++first[order.Next(COUNT)[0]];
  for (std::size_t index = 0; index < COUNT; ++index) {
    EXPECT_GT(first[index], ROUNDS / COUNT * 9 / 10) << index;
    EXPECT_LT(first[index], ROUNDS / COUNT * 11 / 10) << index;
  }
  EXPECT_TRUE(order.Next(0).empty());
  EXPECT_EQ(order.Next(1), Identity(1));
}

}  // namespace
}  // namespace quarvel::stats
