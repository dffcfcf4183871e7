// The entries a comparison shows to have become slower than a limit allows:
// for continuous integration, which fails a change that makes an entry
// measurably slower.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "stats/ResultComparison.h"

namespace quarvel::stats {

struct TRegression {
  std::string name;
  std::size_t file = 0;   // the later file, an index into the comparison's files
  double ratio = 0;       // its figure over the first file's
  TInterval ratioInterval;
};

// Every cell of a later file whose ratio to the first file lies above limit
// and whose ratio interval lies wholly above 1: slower beyond the limit and
// beyond doubt. A cell without an interval (a single run's score) is never
// one.
std::vector<TRegression> RegressionsAbove(const TComparison& comparison, double limit);

// The cells of later files that have a ratio but no interval, which
// RegressionsAbove cannot judge.
std::size_t RatiosWithoutInterval(const TComparison& comparison);

}  // namespace quarvel::stats
