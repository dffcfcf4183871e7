// One pass in the sampling's interval makes the calls of one pair through
// the checking function, the next pair at each sampled pass, the count going
// on from one run to the next; every other call stays direct, and without a
// sampling every call is direct.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "harness/BenchmarkData.h"
#include "harness/BenchmarkWorkloads.h"
#include "harness/HarnessGlobals.h"
#include "harness/SampledCalls.h"
#include "harness/TableCopies.h"

namespace quarvel {
namespace {

struct TSampledCall {
  bool checked;
  int32_t length;  // of the pattern: tells the pairs apart here
};
std::vector<TSampledCall> sampledCalls;

int32_t DirectCall(CountedString SubStr, CountedString, int32_t) {
  sampledCalls.push_back({false, LengthOf(SubStr)});
  return 0;
}
int32_t CheckingCall(CountedString SubStr, CountedString, int32_t) {
  sampledCalls.push_back({true, LengthOf(SubStr)});
  return 0;
}

// Runs of so many passes each over pairs 11 .. 13 of the first half.
std::vector<TSampledCall> CallsOfRuns(std::initializer_list<uint32_t> runs) {
  sampledCalls.clear();
  volatile uint32_t slots[workloads::TSubBenchmark1Workload::SLOTS] = {};
  const TCurrentCandidate current(DirectCall);
  for (const uint32_t passes : runs)
    workloads::RunPasses(workloads::TSubBenchmark1Workload{}, workloads::PrepareTableCopies(), passes, 11, 14, slots,
                         ANSWER_FOLD_START);
  return sampledCalls;
}

TEST(SampledCalls, OnePassInTheIntervalCallsOnePairThroughTheCheckingFunction) {
  constexpr std::size_t OFFSETS = workloads::TSubBenchmark1Workload::CALLS_PER_ENTRY;
  EnsureBenchmarkTable();
  const int32_t lengths[] = {SubStrArray[11].Length(), SubStrArray[12].Length(), SubStrArray[13].Length()};
  ASSERT_TRUE(lengths[0] != lengths[1] && lengths[1] != lengths[2] && lengths[0] != lengths[2]);
  std::vector<TSampledCall> calls;
  {
    const TSampledCalls sampled(CheckingCall, 4, 1);
    calls = CallsOfRuns({6, 5});  // passes 1, 5 and 9 of the eleven are sampled
  }
  ASSERT_EQ(calls.size(), 11 * 3 * OFFSETS);
  struct TRow {
    std::size_t pass, pair;  // pass counted over both runs; pair 0 .. 2
    bool checked;
  };
  const TRow rows[] = {
      {0, 0, false}, {1, 0, true}, {1, 1, false}, {1, 2, false}, {2, 0, false},
      {5, 0, false}, {5, 1, true}, {5, 2, false}, {9, 2, true}, {9, 1, false}, {10, 2, false},
  };
  for (const TRow& row : rows)
    for (std::size_t offset = 0; offset < OFFSETS; ++offset) {
      const TSampledCall& call = calls[(row.pass * 3 + row.pair) * OFFSETS + offset];
      EXPECT_EQ(call.checked, row.checked) << "pass " << row.pass << ", pair " << row.pair;
      EXPECT_EQ(call.length, lengths[row.pair]) << "pass " << row.pass << ", pair " << row.pair;
    }
  std::size_t checked = 0;
  for (const TSampledCall& call : calls) checked += call.checked;
  EXPECT_EQ(checked, 3 * OFFSETS) << "three sampled passes, one pair each";

  for (const TSampledCall& call : CallsOfRuns({6})) EXPECT_FALSE(call.checked) << "the sampling ended with its scope";
}

}  // namespace
}  // namespace quarvel
