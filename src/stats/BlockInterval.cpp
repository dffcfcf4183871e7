/*
 * Turns the ratios of a run that came in blocks into one figure per block and into an interval for
 * the median of a further run. PerBlock checks the block sizes and cuts the ratios; BlockMedians
 * and BlockMeans each hand it the figure to take. EstimateRatioOverBlocks pools the spread of the
 * block medians with a typical variance that its caller supplies, and sets Student's t limits
 * around the median of all rounds.
 */
#include "stats/BlockInterval.h"

#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "stats/SampleStatistics.h"

namespace quarvel::stats {

namespace {

// One figure per block of the ratios, by figure.
template <class TFigure>
std::vector<double> PerBlock(std::span<const double> ratios, std::span<const std::size_t> blockRounds, TFigure figure) {
  // Checked before a block is cut: subspan past the end of the ratios is undefined behaviour, and
  // sizes that add up to too little would leave the last rounds out unnoticed.
  if (std::accumulate(blockRounds.begin(), blockRounds.end(), std::size_t{0}) != ratios.size())
    throw std::invalid_argument("the blocks do not hold every round");
  std::vector<double> figures;
  std::size_t first = 0;
  for (std::size_t rounds : blockRounds) {
    if (rounds == 0) throw std::invalid_argument("a block without rounds");
    figures.push_back(figure(ratios.subspan(first, rounds)));
    first += rounds;
  }
  return figures;
}

}  // namespace

std::vector<double> BlockMedians(std::span<const double> ratios, std::span<const std::size_t> blockRounds) {
  return PerBlock(ratios, blockRounds, [](std::span<const double> block) { return Median(block); });
}

std::vector<double> BlockMeans(std::span<const double> ratios, std::span<const std::size_t> blockRounds) {
  return PerBlock(ratios, blockRounds, [](std::span<const double> block) {
    // The mean is taken in logarithms, so a ratio and its inverse cancel: 0.5 and 2 give 1, not
    // 1.25.
    double logs = 0;
    for (double ratio : block) {
      if (!(ratio > 0)) throw std::invalid_argument("a ratio is not positive");
      logs += std::log(ratio);
    }
    return std::exp(logs / static_cast<double>(block.size()));
  });
}

double BlockVariance(std::span<const double> blockMedians) {
  const std::size_t n = blockMedians.size();
  if (n < 2) return 0;
  std::vector<double> logs;
  for (double median : blockMedians) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(median > 0)) throw std::invalid_argument("a ratio is not positive");
    logs.push_back(std::log(median));
  }
  const double mean = std::accumulate(logs.begin(), logs.end(), 0.0) / static_cast<double>(n);
  double squares = 0;
  for (double value : logs) squares += (value - mean) * (value - mean);
  return squares / static_cast<double>(n - 1);
}

double TypicalBlockVariance(std::vector<double> variances) {
  return variances.empty() ? 0 : Median(variances);
}

TRatioEstimate EstimateRatioOverBlocks(std::span<const double> ratios, std::span<const std::size_t> blockRounds,
                                       double typicalVariance, double confidence) {
  const std::vector<double> medians = BlockMedians(ratios, blockRounds);
  // The block medians come first, so wrong block sizes raise even when the interval then falls
  // back to the rounds.
  if (medians.size() < MIN_BLOCKS) return EstimateRatio(ratios, confidence);
  TRatioEstimate estimate;
  estimate.rounds = ratios.size();
  estimate.median = Median(ratios);
  const double blocks = static_cast<double>(medians.size());
  const double own = BlockVariance(medians);
  const double freedom = PRIOR_BLOCKS + blocks - 1;
  // With 4 blocks, an own variance of 0.0004 and a typical one of 0.0016, freedom is 7 and the
  // pooled value (0.0064 + 0.0012) / 7, about 0.0011. With a typical 0.0001 the pooled value is
  // about 0.0002, and the own 0.0004 stands.
  const double variance = std::max(own, (PRIOR_BLOCKS * typicalVariance + (blocks - 1) * own) / freedom);
  // Both this run's median and the other run's vary by variance / blocks.
  const double t = boost::math::quantile(boost::math::students_t(freedom), (1 + confidence) / 2);
  const double reach = t * std::sqrt(variance * 2 / blocks);
  // The reach is a distance in logarithms, so the limits are factors and the lower one cannot turn
  // negative: a median of 2 with a reach of 0.1 gives about 1.81 to 2.21.
  estimate.interval = {estimate.median * std::exp(-reach), estimate.median * std::exp(reach), confidence};
  return estimate;
}

}  // namespace quarvel::stats
