/*
 * Works out order statistics of a sample, among them a distribution-free interval of the median.
 * The functions that take samples go through Sorted, which copies them and refuses an empty list,
 * so the caller's data keeps its order. The interval runs between two sorted samples equally far
 * from the ends, and its coverage comes from the fair-coin binomial tail that BinomialHalfCdf
 * sums.
 */
#include "stats/SampleStatistics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace quarvel::stats {
namespace {

std::vector<double> Sorted(std::span<const double> samples) {
  // MedianOfSorted and Quantile rely on this check: with no samples their index arithmetic would
  // wrap below zero.
  if (samples.empty()) throw std::invalid_argument("no samples");
  std::vector<double> sorted(samples.begin(), samples.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

double MedianOfSorted(const std::vector<double>& sorted) {
  const std::size_t n = sorted.size();
  return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

}  // namespace

double BinomialHalfCdf(std::size_t n, std::size_t k) {
  // Summed in logarithms so that large samples neither overflow nor lose the
  // small tail terms.
  double sum = 0;
  // The bound i <= n keeps n - i from wrapping when k exceeds n; the sum is then the whole
  // distribution.
  for (std::size_t i = 0; i <= k && i <= n; ++i) {
    const double logTerm = std::lgamma(static_cast<double>(n) + 1) - std::lgamma(static_cast<double>(i) + 1) -
                           std::lgamma(static_cast<double>(n - i) + 1) - static_cast<double>(n) * std::log(2.0);
    sum += std::exp(logTerm);
  }
  // Rounding can carry the sum slightly above 1.
  return std::min(sum, 1.0);
}

double Median(std::span<const double> samples) { return MedianOfSorted(Sorted(samples)); }

double Quantile(std::span<const double> samples, double quantile) {
  if (!(quantile >= 0 && quantile <= 1)) throw std::invalid_argument("a quantile lies between 0 and 1");
  const std::vector<double> sorted = Sorted(samples);
  // For four samples and quantile 0.25 the place is 0.75, three quarters of the way from the first
  // sample to the second.
  const double place = quantile * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(place);
  // At quantile 1, or with a single sample, there is no neighbour above to interpolate towards.
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (sorted[below + 1] - sorted[below]) * (place - static_cast<double>(below));
}

double MedianAbsoluteDeviation(std::span<const double> samples) {
  const double median = Median(samples);
  std::vector<double> deviations;
  deviations.reserve(samples.size());
  for (double sample : samples) deviations.push_back(std::fabs(sample - median));
  return Median(deviations);
}

namespace {

// Coverage of [x(k), x(n+1-k)] (1-based k): the true median lies below x(k)
// when fewer than k samples fall below it, with probability P(B <= k-1).
double SymmetricCoverage(std::size_t n, std::size_t k) {
  // k must be at least 1, since k - 1 would wrap at 0. Near the middle the two tails can add up to
  // more than 1, hence the floor at 0.
  return std::max(0.0, 1.0 - 2.0 * BinomialHalfCdf(n, k - 1));
}

}  // namespace

TInterval MedianInterval(std::span<const double> samples, double confidence) {
  if (!(confidence > 0 && confidence < 1)) throw std::invalid_argument("confidence must lie between 0 and 1");
  const std::vector<double> sorted = Sorted(samples);
  const std::size_t n = sorted.size();
  // The largest k whose interval still covers enough; k = 1 is the range.
  std::size_t k = 1;
  while (k + 1 <= (n + 1) / 2 && SymmetricCoverage(n, k + 1) >= confidence) ++k;
  // Ten samples at confidence 0.95 stop at k = 2, the second smallest to the second largest: its
  // coverage is 1 - 22/1024, about 0.979, while k = 3 gives only about 0.891. The coverage
  // returned is the one reached, which for small samples can be below the confidence requested.
  return {sorted[k - 1], sorted[n - k], SymmetricCoverage(n, k)};
}

// Intervals that merely touch count as overlapping.
bool Overlap(const TInterval& a, const TInterval& b) { return a.low <= b.high && b.low <= a.high; }

TSampleSummary Summarize(std::span<const double> samples) {
  const std::vector<double> sorted = Sorted(samples);
  TSampleSummary summary;
  summary.count = sorted.size();
  summary.median = MedianOfSorted(sorted);
  summary.minimum = sorted.front();
  summary.maximum = sorted.back();
  summary.medianAbsoluteDeviation = MedianAbsoluteDeviation(sorted);
  summary.interval = MedianInterval(sorted);
  return summary;
}

}  // namespace quarvel::stats
