/*
 * Turns stored figures into one timeline per class. ClassTimelines first takes each entry's median
 * on each machine, then divides the figures by it and groups them by class and entry, and finally
 * puts them into time buckets whose width suits the class's whole span. FindStepChange then runs
 * on the bucket medians of each series, not on the single figures. Samples without a run instant
 * are left out of both passes over the samples, and ordered maps give the sorting by name.
 */
#include "store/Timeline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "stats/SampleStatistics.h"

namespace quarvel::store {
namespace {

// A standard deviation is about this many median absolute deviations.
constexpr double MAD_TO_DEVIATION = 1.4826;
// Together with the scale above, a step must exceed about 4.45 median absolute deviations: with a
// deviation of 0.01 in logs, about 4.5 percent.
constexpr double NOISE_FACTOR = 3;
constexpr double SMALLEST_STEP = 0.02;  // in logs: about two percent
constexpr std::size_t LEAST_ON_EACH_SIDE = 3;

constexpr std::int64_t DAY = 86400;
// In ascending order, since the first width that fits is taken.
constexpr std::int64_t BUCKET_WIDTHS[] = {DAY, 7 * DAY, 30 * DAY, 91 * DAY, 365 * DAY, 3650 * DAY};

std::int64_t FloorTo(std::int64_t instant, std::int64_t width) {
  // Division truncates towards zero, so instants before 1970 need one step down: -1 with a width
  // of a day has quotient 0 and remainder -1, and gives -86400 instead of 0.
  const std::int64_t quotient = instant / width;
  return (instant % width < 0 ? quotient - 1 : quotient) * width;
}

}  // namespace

std::optional<TStepChange> FindStepChange(std::span<const double> values) {
  if (values.size() < 2 * LEAST_ON_EACH_SIDE) return std::nullopt;
  std::vector<double> logs;
  // In logs a ratio becomes a difference, so a doubling and a halving have the same size. The
  // values must be above zero.
  for (const double value : values) logs.push_back(std::log(value));
  std::optional<TStepChange> best;
  double bestSize = 0;
  for (std::size_t at = LEAST_ON_EACH_SIDE; at + LEAST_ON_EACH_SIDE <= logs.size(); ++at) {
    const std::span<const double> before(logs.data(), at), after(logs.data() + at, logs.size() - at);
    const double medianBefore = stats::Median(before), medianAfter = stats::Median(after);
    // Each value is measured against its own side's median, so that the step itself does not count
    // as noise.
    std::vector<double> deviations;
    for (const double value : before) deviations.push_back(std::abs(value - medianBefore));
    for (const double value : after) deviations.push_back(std::abs(value - medianAfter));
    const double noise = MAD_TO_DEVIATION * stats::Median(deviations);
    const double size = std::abs(medianAfter - medianBefore);
    // The floor matters when the noise is 0, where the slightest shift would pass the first test.
    // Of equal sizes the earliest split stays. The values 1, 1, 1, 2, 2, 2 give a split at 3 with
    // size 0.693 and step 2.
    if (size > NOISE_FACTOR * noise && size >= SMALLEST_STEP && size > bestSize) {
      bestSize = size;
      best = TStepChange{at, std::exp(medianAfter - medianBefore)};
    }
  }
  return best;
}

std::vector<TClassTimeline> ClassTimelines(const std::vector<TStoredMachine>& machines,
                                           const std::vector<TFigureSample>& samples, TClassBy by) {
  std::unordered_map<std::int64_t, std::string> classOfMachine;
  for (const TStoredMachine& machine : machines) classOfMachine[machine.id] = ClassOf(machine, by);
  // Each entry's median per machine: the figure that is 1 on the timeline.
  std::map<std::pair<std::int64_t, std::string>, std::vector<double>> figures;
  for (const TFigureSample& sample : samples)
    if (sample.runInstant) figures[{sample.machineId, sample.entry}].push_back(sample.figure);
  std::map<std::pair<std::int64_t, std::string>, double> usual;
  for (const auto& [key, values] : figures) usual[key] = stats::Median(values);

  struct TPoint {
    std::int64_t instant;
    double relative;
  };
  std::map<std::string, std::map<std::string, std::vector<TPoint>>> byClass;  // class -> entry -> points
  for (const TFigureSample& sample : samples) {
    const auto found = classOfMachine.find(sample.machineId);
    if (!sample.runInstant || found == classOfMachine.end()) continue;
    // The lookup with at cannot fail: the medians were built from the same samples under the same
    // test for a run instant.
    byClass[found->second][sample.entry].push_back(
        {*sample.runInstant, sample.figure / usual.at({sample.machineId, sample.entry})});
  }

  std::vector<TClassTimeline> timelines;
  for (const auto& [className, entries] : byClass) {
    std::int64_t first = INT64_MAX, last = INT64_MIN;
    for (const auto& [entry, points] : entries)
      for (const TPoint& point : points) first = std::min(first, point.instant), last = std::max(last, point.instant);
    TClassTimeline timeline;
    timeline.className = className;
    // Buckets are counted at whole multiples of the width since 1970, not from the first run. Runs
    // on days 0 to 99 would need 100 day buckets, so weeks are taken, with 15. If no width fits,
    // the widest stays.
    for (const std::int64_t width : BUCKET_WIDTHS) {
      timeline.bucketSeconds = width;
      if (static_cast<std::size_t>((FloorTo(last, width) - FloorTo(first, width)) / width + 1) <= MAX_TIME_BUCKETS)
        break;
    }
    const std::int64_t width = timeline.bucketSeconds, origin = FloorTo(first, width);
    const auto buckets = static_cast<std::size_t>((FloorTo(last, width) - origin) / width + 1);
    for (std::size_t i = 0; i < buckets; ++i) timeline.starts.push_back(origin + static_cast<std::int64_t>(i) * width);
    for (const auto& [entry, points] : entries) {
      std::vector<std::vector<double>> inBucket(buckets);
      for (const TPoint& point : points)
        inBucket[static_cast<std::size_t>((FloorTo(point.instant, width) - origin) / width)].push_back(point.relative);
      TTimelineSeries series;
      series.entry = entry;
      // The step search takes no gaps, so the filled buckets are packed here and presentAt keeps
      // their real indices. With bucket 3 of 0 to 6 empty, a step at packed index 3 is reported at
      // bucket 4.
      std::vector<double> present;
      std::vector<std::size_t> presentAt;
      for (std::size_t i = 0; i < buckets; ++i) {
        if (inBucket[i].empty()) {
          series.values.emplace_back();
          continue;
        }
        series.values.push_back(stats::Median(inBucket[i]));
        present.push_back(*series.values.back());
        presentAt.push_back(i);
      }
      if (const std::optional<TStepChange> change = FindStepChange(present))
        series.change = TStepChange{presentAt[change->at], change->step};
      timeline.series.push_back(std::move(series));
    }
    timelines.push_back(std::move(timeline));
  }
  return timelines;
}

}  // namespace quarvel::store
