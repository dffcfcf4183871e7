// A size sweep's JSON results in the shape quarvel-cli writes them, built
// from a few rows: for the tests of the sweep's chart in the window, in the
// chart switch, in the reader of the chart's lines and in the results store.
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
  std::string failure = {};  // empty: not dropped
};

// The rows' ns per call follow from their size and GB/s; a row's share of
// the read bandwidth is its median over the read loop's of the same cell
// (null for the read loop, or where it has no such cell). DateTime tells
// two sweeps apart.
std::string SweepResultsJson(const std::vector<TSweepEntryFixture>& entries,
                             const std::string& dateTime = "2026-12-25T21:00:00+00:00");

}  // namespace quarvel::testing
