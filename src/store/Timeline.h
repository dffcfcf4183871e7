// How the entries of each class changed over time: every figure divided by
// the entry's median on its machine (so that machines of other speeds can
// be put together, 1 being the entry's usual figure there), the medians of
// those in buckets of time (days, or weeks, months... so that a class has
// at most MAX_TIME_BUCKETS), and in each entry's series the largest step
// beyond the noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/Ranking.h"
#include "store/ResultsStore.h"

namespace quarvel::store {

inline constexpr std::size_t MAX_TIME_BUCKETS = 60;

// A step in a series: the median after it over the median before it.
struct TStepChange {
  std::size_t at = 0;  // the first value after the step
  double step = 1;
};

// The split of Values (at least three on each side) whose medians differ
// most, when they differ by more than the noise: three times the values'
// spread around their own side's median (the median absolute deviation,
// scaled to a standard deviation), and by at least two percent. Nothing for
// a series without such a step.
std::optional<TStepChange> FindStepChange(std::span<const double> values);

struct TTimelineSeries {
  std::string entry;
  std::vector<std::optional<double>> values;  // one a bucket; nothing where no run fell
  std::optional<TStepChange> change;          // at a bucket's index
};

struct TClassTimeline {
  std::string className;
  std::int64_t bucketSeconds = 86400;
  std::vector<std::int64_t> starts;  // each bucket's first instant (seconds since 1970, UTC)
  std::vector<TTimelineSeries> series;  // by entry name
};

// The timelines of every class with timed figures, by class name.
std::vector<TClassTimeline> ClassTimelines(const std::vector<TStoredMachine>& machines,
                                           const std::vector<TFigureSample>& samples, TClassBy by);

}  // namespace quarvel::store
