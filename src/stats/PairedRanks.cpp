/*
 * Ranks entries measured in the same rounds and says which differences the data support.
 * RankPaired orders entries by median, tests each pair by the signs of its round-by-round
 * quotients, and corrects the p-values together through HolmRejections. Runs in median order
 * without a proven difference become groups, which may overlap. Index r must mean the same round
 * in every entry, or the pairing means nothing.
 */
#include "stats/PairedRanks.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "stats/SampleStatistics.h"

namespace quarvel::stats {

double SignTestPValue(std::span<const double> ratios) {
  std::size_t below = 0, above = 0;
  for (double ratio : ratios) {
    // A ratio of exactly 1 favours neither side and is not counted.
    if (ratio < 1) ++below;
    if (ratio > 1) ++above;
  }
  const std::size_t counted = below + above;
  if (counted == 0) return 1;
  // Doubling covers both directions. Six rounds on one side give 2 / 64 = 0.03125; an even split
  // would exceed 1 and is capped.
  return std::min(1.0, 2 * BinomialHalfCdf(counted, std::min(below, above)));
}

std::vector<bool> HolmRejections(std::span<const double> pValues, double alpha) {
  std::vector<std::size_t> byP(pValues.size());
  std::iota(byP.begin(), byP.end(), std::size_t{0});
  std::stable_sort(byP.begin(), byP.end(), [&](std::size_t a, std::size_t b) { return pValues[a] < pValues[b]; });
  std::vector<bool> rejected(pValues.size(), false);
  for (std::size_t step = 0; step < byP.size(); ++step) {
    // The limit loosens step by step, but the first failure ends it. With alpha 0.05 and p-values
    // 0.01, 0.03, 0.04, the first passes 0.0167, the second fails 0.025, and 0.04 is not tried.
    if (pValues[byP[step]] > alpha / static_cast<double>(byP.size() - step)) break;
    rejected[byP[step]] = true;
  }
  return rejected;
}

std::size_t RoundsToTellApart(std::size_t comparisons, double alpha) {
  if (comparisons == 0) return 0;
  // All n rounds on one side give the smallest p-value, 2 / 2^n.
  const double needed = std::log2(2 * static_cast<double>(comparisons) / alpha);
  // Three comparisons at 0.05 need log2(120), about 6.9, so 7 rounds. The small subtraction keeps
  // rounding error from adding a round when the logarithm is a whole number.
  return static_cast<std::size_t>(std::max(1.0, std::ceil(needed - 1e-12)));
}

TPairedRanking RankPaired(const std::vector<std::vector<double>>& ratios, double alpha) {
  const std::size_t count = ratios.size();
  TPairedRanking ranking;
  ranking.apart.assign(count, std::vector<bool>(count, false));
  ranking.firstGroup.assign(count, 0);
  ranking.lastGroup.assign(count, 0);
  if (count == 0) return ranking;
  std::size_t rounds = ratios.front().size();
  // Only the rounds that every entry has are used; later ones are ignored in medians and tests
  // alike.
  for (const std::vector<double>& entry : ratios) rounds = std::min(rounds, entry.size());
  if (rounds == 0) throw std::invalid_argument("an entry has no ratios");

  std::vector<double> medians;
  for (const std::vector<double>& entry : ratios)
    medians.push_back(Median(std::span<const double>(entry.data(), rounds)));
  ranking.order.resize(count);
  std::iota(ranking.order.begin(), ranking.order.end(), std::size_t{0});
  std::stable_sort(ranking.order.begin(), ranking.order.end(),
                   [&](std::size_t a, std::size_t b) { return medians[a] < medians[b]; });

  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::vector<double> pValues;
  std::vector<double> paired(rounds);
  for (std::size_t a = 0; a < count; ++a)
    for (std::size_t b = a + 1; b < count; ++b) {
      // Dividing within a round cancels what slowed both entries equally in it.
      for (std::size_t r = 0; r < rounds; ++r) paired[r] = ratios[a][r] / ratios[b][r];
      pairs.emplace_back(a, b);
      pValues.push_back(SignTestPValue(paired));
    }
  ranking.comparisons = pairs.size();
  const std::vector<bool> rejected = HolmRejections(pValues, alpha);
  for (std::size_t p = 0; p < pairs.size(); ++p)
    if (rejected[p]) ranking.apart[pairs[p].first][pairs[p].second] = ranking.apart[pairs[p].second][pairs[p].first] = true;

  // reach[i]: the last position, in median order, of the longest run from
  // position i in which no two entries were told apart. It never falls as i
  // grows, so each run that reaches further than the one before is a group.
  std::vector<std::size_t> reach(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t j = i;
    while (j + 1 < count) {
      bool joins = true;
      // The next entry must be compatible with the whole run, not just its neighbour.
      for (std::size_t k = i; k <= j && joins; ++k) joins = !ranking.apart[ranking.order[k]][ranking.order[j + 1]];
      if (!joins) break;
      ++j;
    }
    reach[i] = j;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // A run ending where the previous one did lies inside it. If only the outer two of three
    // entries differ, reach is 1, 2, 2 and the groups are positions 0-1 and 1-2.
    if (i > 0 && reach[i] == reach[i - 1]) continue;
    ++ranking.groupCount;
    for (std::size_t k = i; k <= reach[i]; ++k) {
      const std::size_t entry = ranking.order[k];
      // Groups count from 1, so 0 means not yet placed.
      if (ranking.firstGroup[entry] == 0) ranking.firstGroup[entry] = ranking.groupCount;
      ranking.lastGroup[entry] = ranking.groupCount;
    }
  }

  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = i + 1; j < count; ++j) {
      const std::size_t a = ranking.order[i], b = ranking.order[j];
      // Lists pairs that share no group although their own test found nothing. If only the first
      // two of three differ, the groups are {0} and {1, 2}, and positions 0 and 2 are listed.
      if (!ranking.apart[a][b] && ranking.lastGroup[a] < ranking.firstGroup[b]) ranking.apartByOthers.emplace_back(a, b);
    }
  return ranking;
}

}  // namespace quarvel::stats
