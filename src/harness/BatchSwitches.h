// The command-line switches of batch mode: "C", "B" and "V", each written
// as a whole argument with a leading "-" or "/", in either letter case.
#pragma once

#include <string>
#include <vector>

namespace quarvel {

struct TBatchSwitches {
  bool DeleteFiles = false;    // C: delete both cumulative files
  bool BenchmarkAll = false;   // B: run Benchmark All, then end
  bool ValidateAll = false;    // V: run Validate All, then end (only without B)
};

TBatchSwitches ParseBatchSwitches(const std::vector<std::string>& arguments);

}  // namespace quarvel
