#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "stats/SampleStatistics.h"

namespace quarvel::stats {
namespace {

struct TSampleCase {
  std::vector<double> samples;
  double median, deviation, low, high, coverage;
  const char* why;
};

// Coverages are 1 - 2 P(B <= k-1) for B ~ Binomial(n, 1/2).
const TSampleCase SAMPLE_CASES[] = {
    {{7}, 7, 0, 7, 7, 0.0, "one sample: a point with no coverage"},
    {{3, 1}, 2, 1, 1, 3, 0.5, "two samples: the median is the mean of the middle pair"},
    {{5, 1, 4, 2, 3}, 3, 1, 1, 5, 0.9375, "five samples: the range is the best there is, below 95 %"},
    {{6, 1, 5, 2, 4, 3}, 3.5, 1.5, 1, 6, 0.96875, "six samples: the range first reaches 95 %"},
    {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 8, 4, 4, 12, 0.96484375,
     "fifteen samples: x(4) to x(12)"},
    {{10, 10, 10, 10, 10, 10, 10, 10, 10, 1000}, 10, 0, 10, 10, 0.978515625,
     "one outlier moves neither the median, its deviation nor the interval"},
};

TEST(SampleStatisticsTest, QuantilesLieBetweenTheNearestOrderStatistics) {
  const std::vector<double> samples{5, 1, 4, 2, 3};
  const struct {
    double quantile, expected;
  } cases[] = {{0, 1}, {0.1, 1.4}, {0.5, 3}, {0.9, 4.6}, {1, 5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(stats::Quantile(samples, c.quantile), c.expected) << c.quantile;
  EXPECT_DOUBLE_EQ(stats::Quantile(std::vector<double>{4, 1, 3, 2}, 0.5), stats::Median(std::vector<double>{4, 1, 3, 2}));
  EXPECT_THROW(stats::Quantile({}, 0.5), std::invalid_argument);
  EXPECT_THROW(stats::Quantile(samples, -0.1), std::invalid_argument);
}

TEST(SampleStatisticsTest, MedianDeviationAndIntervalOfFixedSamples) {
  for (const TSampleCase& c : SAMPLE_CASES) {
    SCOPED_TRACE(c.why);
    EXPECT_DOUBLE_EQ(Median(c.samples), c.median);
    EXPECT_DOUBLE_EQ(MedianAbsoluteDeviation(c.samples), c.deviation);
    const TInterval interval = MedianInterval(c.samples);
    EXPECT_DOUBLE_EQ(interval.low, c.low);
    EXPECT_DOUBLE_EQ(interval.high, c.high);
    EXPECT_NEAR(interval.coverage, c.coverage, 1e-12);
    const TSampleSummary summary = Summarize(c.samples);
    EXPECT_EQ(summary.count, c.samples.size());
    EXPECT_DOUBLE_EQ(summary.median, c.median);
    EXPECT_DOUBLE_EQ(summary.interval.low, c.low);
    EXPECT_DOUBLE_EQ(summary.interval.high, c.high);
  }
}

TEST(SampleStatisticsTest, IntervalNarrowsWithMoreSamplesAndStaysAboveTheConfidence) {
  // 0 .. n-1: the interval's bounds are the values' ranks.
  for (std::size_t n : {6u, 20u, 100u, 1000u}) {
    std::vector<double> samples;
    for (std::size_t i = 0; i < n; ++i) samples.push_back(static_cast<double>(i));
    const TInterval interval = MedianInterval(samples);
    EXPECT_GE(interval.coverage, 0.95) << n;
    EXPECT_LT(interval.coverage, 0.99) << n;  // not needlessly wide
    EXPECT_DOUBLE_EQ(interval.low + interval.high, static_cast<double>(n - 1)) << "symmetric for " << n;
  }
  std::vector<double> hundred(100), thousand(1000);
  for (std::size_t i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<double>(i) / 100;
  for (std::size_t i = 0; i < thousand.size(); ++i) thousand[i] = static_cast<double>(i) / 1000;
  const TInterval wide = MedianInterval(hundred), narrow = MedianInterval(thousand);
  EXPECT_LT(narrow.high - narrow.low, wide.high - wide.low);
}

TEST(SampleStatisticsTest, EmptySamplesAndBadConfidenceAreRefused) {
  const std::vector<double> none;
  EXPECT_THROW(Median(none), std::invalid_argument);
  EXPECT_THROW(Summarize(none), std::invalid_argument);
  const std::vector<double> some{1, 2, 3};
  EXPECT_THROW(MedianInterval(some, 1.0), std::invalid_argument);
  EXPECT_THROW(MedianInterval(some, 0.0), std::invalid_argument);
}

}  // namespace
}  // namespace quarvel::stats
