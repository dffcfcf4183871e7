// A size sweep's JSON results in the shape quarvel-cli writes them, built
// from a few rows: for the tests of the sweep's chart in the window, in the
// chart switch and in the reader of the chart's lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quarvel::testing {

struct TSweepRowFixture {
  std::size_t size;
  const char* kind;
  const char* state;
  double median;  // GB/s; the interval reaches one below and one above
};

struct TSweepEntryFixture {
  std::string name;
  std::string role;
  std::vector<TSweepRowFixture> rows;
};

std::string SweepResultsJson(const std::vector<TSweepEntryFixture>& entries);

}  // namespace quarvel::testing
