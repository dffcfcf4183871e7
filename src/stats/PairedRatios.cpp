/*
 * Turns raw timings into ratios and judges how tightly those ratios are known. BracketedRatio and
 * RoundRatios make ratios from positive times, EstimateRatio condenses a list of them into a
 * median with its interval, and the remaining functions read only such an estimate.
 */
#include "stats/PairedRatios.h"

#include <algorithm>
#include <stdexcept>

namespace quarvel::stats {

double BracketedRatio(double baselineBefore, double entry, double baselineAfter) {
  // The condition is negated as a whole so that NaN, which fails each comparison, is refused as
  // well.
  if (!(baselineBefore > 0 && entry > 0 && baselineAfter > 0))
    throw std::invalid_argument("a paired time is not positive");
  // Times of 10, 12 and 14 give 12 / 12 = 1.
  return entry / ((baselineBefore + baselineAfter) / 2);
}

std::vector<double> RoundRatios(std::span<const double> numerator, std::span<const double> denominator) {
  if (numerator.size() != denominator.size()) throw std::invalid_argument("paired samples of different lengths");
  std::vector<double> ratios;
  ratios.reserve(numerator.size());
  for (std::size_t i = 0; i < numerator.size(); ++i) {
    if (!(numerator[i] > 0 && denominator[i] > 0)) throw std::invalid_argument("a paired sample is not positive");
    ratios.push_back(numerator[i] / denominator[i]);
  }
  return ratios;
}

TRatioEstimate EstimateRatio(std::span<const double> ratios, double confidence) {
  TRatioEstimate estimate;
  estimate.rounds = ratios.size();
  estimate.median = Median(ratios);
  estimate.interval = MedianInterval(ratios, confidence);
  return estimate;
}

double RelativeHalfWidth(const TRatioEstimate& estimate) {
  if (!(estimate.median > 0)) throw std::invalid_argument("a ratio is not positive");
  // Median 2 with the interval 1.8 to 2.5 gives max(0.1, 0.25) = 0.25.
  return std::max(1 - estimate.interval.low / estimate.median, estimate.interval.high / estimate.median - 1);
}

bool WithinPrecision(const TRatioEstimate& estimate, double precision, double confidence) {
  // Coverage is tested because few rounds may not reach the confidence asked for: five rounds
  // cover 0.9375 at most.
  return estimate.interval.coverage >= confidence && RelativeHalfWidth(estimate) <= precision;
}

double NoiseFloor(const TRatioEstimate& selfRatio) {
  return std::max({0.0, 1 - selfRatio.interval.low, selfRatio.interval.high - 1});
}

}  // namespace quarvel::stats
