/*
 * Ranks entries by their medians and finds which pairs a paired test tells apart. RankPaired
 * computes the medians and passes them to RankPairedInListedOrder, which takes the logarithm of
 * the ratio of each pair round by round, gets a p-value from ModeratedTPValue and lets
 * HolmRejections decide over all pairs together. The outcome, a symmetric table of pairs told
 * apart, is then turned into overlapping groups of neighbours in median order.
 */
#include "stats/PairedRanks.h"

#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "stats/SampleStatistics.h"

namespace quarvel::stats {

namespace {

struct TMoments {
  double mean = 0;
  double variance = 0;  // the sample variance, over n - 1
};

// Of at least two values.
TMoments Moments(std::span<const double> values) {
  const double n = static_cast<double>(values.size());
  TMoments moments;
  moments.mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
  for (double value : values) moments.variance += (value - moments.mean) * (value - moments.mean);
  moments.variance /= n - 1;
  return moments;
}

}  // namespace

double ModeratedTPValue(std::span<const double> differences, double typicalVariance) {
  const std::size_t n = differences.size();
  // One difference has no spread to judge by, so the pair gets the p-value that speaks least for a
  // difference.
  if (n < 2) return 1;
  const auto [mean, own] = Moments(differences);
  const double freedom = PRIOR_ROUNDS + static_cast<double>(n - 1);
  // The pair's variance is pulled toward the typical one, which weighs as much as PRIOR_ROUNDS
  // rounds. The maximum lets this raise the variance but not lower it, so a few rounds that agree
  // by chance do not look certain, and a noisy pair keeps its noise.
  const double variance =
      std::max(own, (PRIOR_ROUNDS * typicalVariance + static_cast<double>(n - 1) * own) / freedom);
  // Reached when neither the pair nor the typical pair shows any spread, where t would divide by
  // zero: equal entries get 1, a constant difference gets 0.
  if (!(variance > 0)) return mean == 0 ? 1 : 0;
  const double t = std::abs(mean) / std::sqrt(variance / static_cast<double>(n));
  // The complement computes the upper tail directly, which keeps very small p-values that 1 - cdf
  // would round away. Doubling makes the test two-sided.
  return std::min(1.0, 2 * boost::math::cdf(boost::math::complement(boost::math::students_t(freedom), t)));
}

std::vector<bool> HolmRejections(std::span<const double> pValues, double alpha) {
  std::vector<std::size_t> byP(pValues.size());
  std::iota(byP.begin(), byP.end(), std::size_t{0});
  std::stable_sort(byP.begin(), byP.end(), [&](std::size_t a, std::size_t b) { return pValues[a] < pValues[b]; });
  std::vector<bool> rejected(pValues.size(), false);
  for (std::size_t step = 0; step < byP.size(); ++step) {
    // The limit loosens with each step, and the first failure ends the procedure. For 0.04, 0.001
    // and 0.03 at alpha 0.05, 0.001 passes 0.05 / 3, 0.03 fails 0.05 / 2, and 0.04 is not tested
    // although it is below 0.05.
    if (pValues[byP[step]] > alpha / static_cast<double>(byP.size() - step)) break;
    rejected[byP[step]] = true;
  }
  return rejected;
}

TPairedRanking RankPaired(const std::vector<std::vector<double>>& ratios, double alpha) {
  for (const std::vector<double>& entry : ratios)
    if (entry.empty()) throw std::invalid_argument("an entry has no ratios");
  std::vector<double> medians;
  for (const std::vector<double>& entry : ratios) medians.push_back(Median(entry));
  return RankPairedInListedOrder(ratios, medians, alpha);
}

TPairedRanking RankPairedInListedOrder(const std::vector<std::vector<double>>& ratios, const std::vector<double>& medians,
                                      double alpha) {
  const std::size_t count = ratios.size();
  if (medians.size() != count) throw std::invalid_argument("not one listed median per entry");
  TPairedRanking ranking;
  ranking.apart.assign(count, std::vector<bool>(count, false));
  // Groups are numbered from 1, so 0 marks an entry not yet placed.
  ranking.firstGroup.assign(count, 0);
  ranking.lastGroup.assign(count, 0);
  if (count == 0) return ranking;
  for (const std::vector<double>& entry : ratios)
    if (entry.empty()) throw std::invalid_argument("an entry has no ratios");

  ranking.order.resize(count);
  std::iota(ranking.order.begin(), ranking.order.end(), std::size_t{0});
  std::stable_sort(ranking.order.begin(), ranking.order.end(),
                   [&](std::size_t a, std::size_t b) { return medians[a] < medians[b]; });

  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::vector<std::vector<double>> differences;
  std::vector<double> variances;
  for (std::size_t a = 0; a < count; ++a)
    for (std::size_t b = a + 1; b < count; ++b) {
      std::vector<double> paired;
      // Rounds are paired by index, so only those that both entries have are compared; the later
      // rounds of the longer list are ignored.
      for (std::size_t r = 0; r < std::min(ratios[a].size(), ratios[b].size()); ++r) {
        if (!(ratios[a][r] > 0 && ratios[b][r] > 0)) throw std::invalid_argument("a ratio is not positive");
        paired.push_back(std::log(ratios[a][r] / ratios[b][r]));
      }
      // A single round has no sample variance, since Moments divides by n - 1. Such a pair still
      // counts as a comparison and so tightens the limits of the others.
      if (paired.size() > 1) variances.push_back(Moments(paired).variance);
      pairs.emplace_back(a, b);
      differences.push_back(std::move(paired));
    }
  // The typical pair's variance: the median, which a few noisy pairs do not move.
  const double typical = variances.empty() ? 0 : Median(variances);
  std::vector<double> pValues;
  for (const std::vector<double>& paired : differences) pValues.push_back(ModeratedTPValue(paired, typical));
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
      // Entries i to j are already known not to be apart from each other, so only the newcomer has
      // to be tested against each of them.
      for (std::size_t k = i; k <= j && joins; ++k) joins = !ranking.apart[ranking.order[k]][ranking.order[j + 1]];
      if (!joins) break;
      ++j;
    }
    reach[i] = j;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // The same reach means that this run lies inside the previous one. If of three entries only
    // the first and third are apart, reach is 1, 2, 2: the groups are {first, second} and {second,
    // third}, and the second entry belongs to both.
    if (i > 0 && reach[i] == reach[i - 1]) continue;
    ++ranking.groupCount;
    for (std::size_t k = i; k <= reach[i]; ++k) {
      const std::size_t entry = ranking.order[k];
      if (ranking.firstGroup[entry] == 0) ranking.firstGroup[entry] = ranking.groupCount;
      ranking.lastGroup[entry] = ranking.groupCount;
    }
  }

  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = i + 1; j < count; ++j) {
      const std::size_t a = ranking.order[i], b = ranking.order[j];
      // Collects pairs that share no group though their own test did not part them. With four
      // entries and only the second and third apart, the groups are {1, 2} and {3, 4}, so entries
      // 1 and 3 are listed here, as are 1 and 4, and 2 and 4.
      if (!ranking.apart[a][b] && ranking.lastGroup[a] < ranking.firstGroup[b]) ranking.apartByOthers.emplace_back(a, b);
    }
  return ranking;
}

}  // namespace quarvel::stats
