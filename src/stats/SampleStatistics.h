// Robust statistics of repeated timings: the median and its spread, and a
// distribution-free confidence interval of the median from order
// statistics, which needs no assumption about the shape of the timings
// (they are skewed: a machine can make a run slower, never faster).
#pragma once

#include <cstddef>
#include <span>

namespace quarvel::stats {

// The middle value; the mean of the two middle values for an even count.
// Raises std::invalid_argument for an empty sample.
double Median(std::span<const double> samples);

// The value of the sample at quantile (0 to 1) between the two nearest order
// statistics, by linear interpolation: 0 is the least, 0.5 the median, 1 the
// greatest. Raises std::invalid_argument for an empty sample or a quantile
// outside 0 to 1.
double Quantile(std::span<const double> samples, double quantile);

// The median of the absolute deviations from the median (unscaled).
double MedianAbsoluteDeviation(std::span<const double> samples);

// P(B <= k) for B ~ Binomial(n, 1/2): the tail of the sign test and of the
// order statistics around a median.
double BinomialHalfCdf(std::size_t n, std::size_t k);

struct TInterval {
  double low = 0;
  double high = 0;
  // The probability that the interval holds the true median. The bounds are
  // order statistics, so it is exact but comes in steps: with fewer than six
  // samples no pair of them reaches 95 %, and the interval is then the whole
  // range with the coverage that range has (0 for one sample).
  double coverage = 0;
};

// The narrowest symmetric pair of order statistics x(k), x(n+1-k) whose
// coverage, from the binomial distribution with p = 1/2, is at least
// confidence (0 < confidence < 1).
TInterval MedianInterval(std::span<const double> samples, double confidence = 0.95);

// True when the two intervals share at least one point.
bool Overlap(const TInterval& a, const TInterval& b);

struct TSampleSummary {
  std::size_t count = 0;
  double median = 0;
  double minimum = 0;
  double maximum = 0;
  double medianAbsoluteDeviation = 0;
  TInterval interval;  // 95 % interval of the median
};

TSampleSummary Summarize(std::span<const double> samples);

}  // namespace quarvel::stats
