// The comparison's figures for the program's own sub-benchmarks are times
// per call over the workload's list of calls: the engine's loop that runs
// them must make exactly those calls, in that order (on strings of the same
// bytes: the loop reads each pass from a copy of the table of its own).
#include "bench/PeerWorkloads.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace quarvel::bench {
namespace {

std::vector<TCall> recorded;

// The characters a handle shows a candidate, with its length.
std::string_view Shown(CountedString s) {
  return s == nullptr ? std::string_view() : std::string_view(s, static_cast<std::size_t>(LengthOf(s)));
}

int32_t Recording(CountedString SubStr, CountedString S, int32_t Offset) {
  recorded.push_back({SubStr, S, Offset});
  return Offset;
}

TEST(PeerWorkloads, ASubBenchmarkPassMakesTheListedCallsInOrder) {
  const std::vector<TWorkload> workloads = BuildWorkloads();
  int checked = 0;
  for (const TWorkload& workload : workloads) {
    if (workload.subBenchmark == 0) continue;
    recorded.clear();
    RunPass(Recording, workload);
    ASSERT_EQ(recorded.size(), workload.calls.size()) << workload.name;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
      EXPECT_EQ(Shown(recorded[i].SubStr), Shown(workload.calls[i].SubStr)) << workload.name << ", call " << i;
      EXPECT_EQ(Shown(recorded[i].S), Shown(workload.calls[i].S)) << workload.name << ", call " << i;
      EXPECT_EQ(recorded[i].Offset, workload.calls[i].Offset) << workload.name << ", call " << i;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

}  // namespace
}  // namespace quarvel::bench
