// Short calls timed in fine interleaving: every round runs each contestant
// once for a few microseconds, in a new random order, so that a slow phase
// of the machine (which on a shared host lasts for milliseconds) falls on
// all contestants of a round alike. The ratio of two contestants within a
// round is then a paired sample, and its median over the rounds is far
// steadier than the ratio of two figures timed tens of milliseconds apart.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "bench/PeerWorkloads.h"
#include "candidates/CountedString.h"

namespace quarvel::bench {

// seconds[c][r]: contestant c's time per pass of the workload in round r.
struct TRoundTimes {
  std::vector<std::vector<double>> seconds;
};

TRoundTimes TimeInRounds(const std::vector<TPosExFunction>& contestants, const TWorkload& workload, int rounds,
                         std::mt19937& random);

// The median over the rounds of a's time over b's, with the quartiles.
struct TPairedRatio {
  double median = 0, lowerQuartile = 0, upperQuartile = 0;
};

TPairedRatio PairedRatio(const std::vector<double>& a, const std::vector<double>& b);

// The median of one contestant's round times.
double MedianOf(std::vector<double> values);

}  // namespace quarvel::bench
