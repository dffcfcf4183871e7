// The lines of a size-sweep chart: per contestant its median gigabytes per
// second at each size for one pattern kind and state, the read loop's line
// being the ceiling (read from a sweep document by results/SweepChart.h).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "sweep/SweepPlan.h"

namespace quarvel::sweep {

// A sweep that holds no figures for the kind and state asked for.
class SweepChartInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TSweepPoint {
  std::size_t sizeBytes = 0;
  double gigabytesPerSecond = 0;  // median
  double intervalLow = 0;
  double intervalHigh = 0;
};

struct TSweepLine {
  std::string name;
  bool ceiling = false;  // the read bandwidth
  std::vector<TSweepPoint> points;  // by size
};

struct TSweepChartData {
  TPatternKind kind = TPatternKind::FirstAbsent;
  TTextState state = TTextState::Warm;
  std::vector<TSweepLine> lines;  // the ceiling first, then the contestants as in the file
};

// The kind or state of that name ("first_absent", "cold", ...); raises
// std::invalid_argument listing the names for any other.
TPatternKind KindNamed(const std::string& name);
TTextState StateNamed(const std::string& name);

}  // namespace quarvel::sweep
