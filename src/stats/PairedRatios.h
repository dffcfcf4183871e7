// Paired comparison of timings against a baseline timed in the same rounds.
// A machine that gets slower for a while (another program, a frequency
// change, a burst of interrupts) slows an entry and the baseline timed right
// next to it alike, so the ratio of the two from one round keeps what the
// separate times lose. The functions are pure: samples in, figures out.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "stats/SampleStatistics.h"

namespace quarvel::stats {

// An entry's time over the mean of the baseline's times right before and
// right after it: a drift that is linear over the three timings cancels.
// Raises std::invalid_argument when a time is not positive.
double BracketedRatio(double baselineBefore, double entry, double baselineAfter);

// One ratio per round: numerator[i] / denominator[i]. Raises
// std::invalid_argument for lists of different lengths or a value that is
// not positive.
std::vector<double> RoundRatios(std::span<const double> numerator, std::span<const double> denominator);

struct TRatioEstimate {
  std::size_t rounds = 0;
  double median = 0;
  TInterval interval;  // of the median ratio, from the order statistics of the round ratios
};

// The median of the round ratios and its distribution-free interval.
// Raises std::invalid_argument for no ratios.
TRatioEstimate EstimateRatio(std::span<const double> ratios, double confidence = 0.95);

// How far the interval reaches from the median, as a fraction of it: the
// larger of 1 - low / median and high / median - 1.
double RelativeHalfWidth(const TRatioEstimate& estimate);

// True when the interval covers at least confidence and lies within
// precision (a fraction) of the median on both sides.
bool WithinPrecision(const TRatioEstimate& estimate, double precision, double confidence = 0.95);

// The noise floor from an A/A pair (the baseline timed against itself in
// the same rounds): how far the interval of that ratio reaches from 1, the
// true ratio of identical code. Differences below it cannot be told apart.
double NoiseFloor(const TRatioEstimate& selfRatio);

}  // namespace quarvel::stats
