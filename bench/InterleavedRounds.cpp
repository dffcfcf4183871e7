/*
 * Times contestants in turns of an equal number of passes and reduces the times to medians and
 * quartiles. TimeInRounds sizes the turn by the slowest contestant, then stores one time per
 * contestant and round. PairedRatio relies on that layout, dividing times of the same round before
 * it sorts.
 */
#include "bench/InterleavedRounds.h"

#include <algorithm>
#include <chrono>
#include <numeric>

#include <benchmark/benchmark.h>

namespace quarvel::bench {
namespace {

using TClock = std::chrono::steady_clock;

// How long one contestant runs in a round: long against the clock's
// resolution, short against the machine's slow phases.
constexpr std::chrono::microseconds TURN(20);

double SecondsOfPasses(TPosExFunction contestant, const TWorkload& workload, int passes) {
  const TClock::time_point start = TClock::now();
  for (int pass = 0; pass < passes; ++pass) benchmark::DoNotOptimize(RunPass(contestant, workload));
  return std::chrono::duration<double>(TClock::now() - start).count();
}

// Passes per turn, from the slowest contestant's time for one pass (warm).
int PassesPerTurn(const std::vector<TPosExFunction>& contestants, const TWorkload& workload) {
  double slowest = 0;
  for (TPosExFunction contestant : contestants) {
    // This result is dropped: the pass only warms caches and branch predictors for the next one.
    SecondsOfPasses(contestant, workload, 1);
    slowest = std::max(slowest, SecondsOfPasses(contestant, workload, 1));
  }
  const double turn = std::chrono::duration<double>(TURN).count();
  // A slowest pass of 3 us gives 20 / 3, cut to 6 passes; one of 50 us gives 0, raised to 1. The
  // 1e-9 floor avoids dividing by a zero time.
  return std::max(1, static_cast<int>(turn / std::max(slowest, 1e-9)));
}

// Interpolates between neighbours: with four values and q = 0.25, at is 0.75, three quarters of
// the way from the first to the second. The input must not be empty, as size() - 1 would wrap.
double Quantile(const std::vector<double>& sorted, double q) {
  const double at = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

}  // namespace

TRoundTimes TimeInRounds(const std::vector<TPosExFunction>& contestants, const TWorkload& workload, int rounds,
                         std::mt19937& random) {
  const int passes = PassesPerTurn(contestants, workload);
  TRoundTimes times;
  times.seconds.assign(contestants.size(), std::vector<double>(static_cast<std::size_t>(rounds)));
  std::vector<std::size_t> order(contestants.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    // Only the running order is shuffled; results stay indexed by contestant.
    for (std::size_t c : order)
      times.seconds[c][static_cast<std::size_t>(round)] = SecondsOfPasses(contestants[c], workload, passes) / passes;
  }
  return times;
}

TPairedRatio PairedRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios(a.size());
  for (std::size_t r = 0; r < a.size(); ++r) ratios[r] = a[r] / b[r];
  std::sort(ratios.begin(), ratios.end());
  return {Quantile(ratios, 0.5), Quantile(ratios, 0.25), Quantile(ratios, 0.75)};
}

double MedianOf(std::vector<double> values) {
  // Sorts its own copy, so the caller's times keep their round order.
  std::sort(values.begin(), values.end());
  return Quantile(values, 0.5);
}

}  // namespace quarvel::bench
