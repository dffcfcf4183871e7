#include "stats/CommonReference.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "stats/SampleStatistics.h"

namespace quarvel::stats {
namespace {

// Two clusters must be this many times further apart than either is wide.
constexpr double GAP_OVER_WIDTH = 3;
// Each speed holds at least two rounds and a sixth of them: a round or two
// that a burst of other work slowed are no second speed.
constexpr std::size_t MIN_ROUNDS_AT_A_SPEED = 2;
constexpr std::size_t SHARE_AT_A_SPEED = 6;

}  // namespace

std::vector<double> CommonReference(const std::vector<std::vector<double>>& times) {
  std::size_t rounds = 0;
  std::vector<std::vector<double>> logs;
  std::vector<double> centres;
  for (const std::vector<double>& entry : times) {
    if (entry.empty()) continue;
    std::vector<double> values;
    for (double time : entry) {
      if (!(time > 0)) throw std::invalid_argument("a time is not positive");
      values.push_back(std::log(time));
    }
    centres.push_back(Median(values));
    logs.push_back(std::move(values));
    rounds = std::max(rounds, entry.size());
  }
  if (logs.empty()) throw std::invalid_argument("no entry has a time");
  const double level = std::accumulate(centres.begin(), centres.end(), 0.0) / static_cast<double>(centres.size());
  std::vector<double> reference;
  for (std::size_t r = 0; r < rounds; ++r) {
    std::vector<double> shifts;
    for (std::size_t e = 0; e < logs.size(); ++e)
      if (r < logs[e].size()) shifts.push_back(logs[e][r] - centres[e]);
    reference.push_back(std::exp(level + Median(shifts)));
  }
  return reference;
}

std::optional<TTwoSpeeds> FindTwoSpeeds(std::span<const double> relative, std::span<const double> times) {
  if (relative.size() != times.size()) throw std::invalid_argument("lists of different lengths");
  const std::size_t n = relative.size();
  const std::size_t least = std::max(MIN_ROUNDS_AT_A_SPEED, (n + SHARE_AT_A_SPEED - 1) / SHARE_AT_A_SPEED);
  if (n < 2 * least) return std::nullopt;
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return relative[a] < relative[b]; });
  // The widest step between neighbours that leaves enough rounds on both sides.
  std::size_t split = 0;
  double widest = 0;
  for (std::size_t i = least; i + least <= n; ++i) {
    const double step = std::log(relative[order[i]] / relative[order[i - 1]]);
    if (step > widest) {
      widest = step;
      split = i;
    }
  }
  if (split == 0 || widest < std::log1p(MIN_SPEED_GAP)) return std::nullopt;
  const double fastWidth = std::log(relative[order[split - 1]] / relative[order[0]]);
  const double slowWidth = std::log(relative[order[n - 1]] / relative[order[split]]);
  if (widest < GAP_OVER_WIDTH * std::max(fastWidth, slowWidth)) return std::nullopt;
  std::vector<double> fast, slow;
  for (std::size_t i = 0; i < n; ++i) (i < split ? fast : slow).push_back(times[order[i]]);
  return TTwoSpeeds{Median(fast), Median(slow), slow.size(), n};
}

}  // namespace quarvel::stats
