// Reports as a Bench Test leaves them: benchmark lines of every candidate
// in turn (totals around 400), sorted by total, for the sort's tests and
// benchmarks.
#pragma once

#include <string>
#include <vector>

namespace quarvel::testing {

// Lines benchmark lines, sorted ascending by total (stable).
std::vector<std::string> BenchTestReport(int lines, unsigned seed = 902);

}  // namespace quarvel::testing
