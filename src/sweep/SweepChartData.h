// The lines of a size-sweep chart, read from the JSON results of
// `quarvel-cli bench --sweep`: per contestant its median gigabytes per
// second at each size for one pattern kind and state, the read loop's line
// being the ceiling.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sweep/SweepPlan.h"

namespace quarvel::sweep {

// Input that holds no sweep: not JSON, another kind of results, or a row
// that lacks a member; the message says which.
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

// True when the bytes are a JSON document of kind "sweep" (any other
// content, JSON or not, is false).
bool IsSweepResults(std::string_view contents);

// The "kind" of a JSON document ("" when it names none); nullopt when the
// bytes are no JSON document at all.
std::optional<std::string> JsonDocumentKind(std::string_view contents);

// The chart of one kind and state; raises SweepChartInputError.
TSweepChartData ReadSweepChart(std::string_view contents, TPatternKind kind, TTextState state);

// The kind or state of that name ("first_absent", "cold", ...); raises
// std::invalid_argument listing the names for any other.
TPatternKind KindNamed(const std::string& name);
TTextState StateNamed(const std::string& name);

}  // namespace quarvel::sweep
