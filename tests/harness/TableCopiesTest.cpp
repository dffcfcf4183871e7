// The timed loops read each pass from a copy of its half of the benchmark
// table of its own: the same bytes at addresses no earlier pass saw (until
// the copies come round), each string at the table's place within its
// cache line, the empty string still the null handle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "harness/BenchmarkData.h"
#include "harness/BenchmarkWorkloads.h"
#include "harness/HarnessGlobals.h"
#include "harness/TableCopies.h"

namespace quarvel {
namespace {

struct TCopyCalled {
  CountedString subStr, s;
};
// A candidate is a plain function without a context, so the recorder leaves its calls here;
// whoever starts a run clears the list first, or calls of an earlier run shift every index.
std::vector<TCopyCalled> copiesCalled;

int32_t RecordTheCopyCalled(CountedString SubStr, CountedString S, int32_t) {
  copiesCalled.push_back({SubStr, S});
  return 0;
}

// The header, characters and terminator a handle shows a candidate.
std::string_view Shown(CountedString handle) {
  // A null handle has no header to read. A handle to an empty string would still show HEADER_SIZE
  // + 1 bytes, so comparing two views also tells null from empty.
  if (handle == nullptr) return {};
  return {handle - HEADER_SIZE, static_cast<std::size_t>(HEADER_SIZE + LengthOf(handle) + 1)};
}

template <class Workload>
void ExpectFreshCopies(Workload workload, std::size_t first, std::size_t end, uint32_t passes) {
  copiesCalled.clear();
  volatile uint32_t slots[Workload::SLOTS] = {};
  {
    const TCurrentCandidate current(RecordTheCopyCalled);
    workloads::RunPasses(workload, workloads::PrepareTableCopies(), passes, first, end, slots, ANSWER_FOLD_START);
  }
  const std::size_t perPass = (end - first) * Workload::CALLS_PER_ENTRY;
  ASSERT_EQ(copiesCalled.size(), perPass * passes);
  std::set<CountedString> earlierPasses;
  for (uint32_t pass = 0; pass < passes; ++pass) {
    std::set<CountedString> thisPass;
    for (std::size_t call = 0; call < perPass; ++call) {
      // Calls come pass by pass, then pair by pair. Were CALLS_PER_ENTRY 4 and first 10, calls 0
      // to 3 would belong to pair 10 and call 5 to 10 + 5 / 4 = 11.
      const std::size_t pair = first + call / Workload::CALLS_PER_ENTRY;
      const TCopyCalled& seen = copiesCalled[pass * perPass + call];
      const CountedString table[] = {SubStrArray[pair].Handle(), StringArray[pair].Handle()};
      const CountedString given[] = {seen.subStr, seen.s};
      for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE("pass " + std::to_string(pass) + ", pair " + std::to_string(pair) + ", column " +
                     std::to_string(column));
        EXPECT_EQ(Shown(given[column]), Shown(table[column]));
        // Null is the same in every pass, so the address checks below would fail on it.
        if (table[column] == nullptr) continue;
        EXPECT_NE(given[column], table[column]);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(given[column]) % 64, reinterpret_cast<uintptr_t>(table[column]) % 64);
        EXPECT_EQ(earlierPasses.count(given[column]), 0u);
        // Kept apart until the pass ends: several calls for one pair may hand over the same
        // handle, which would otherwise count as seen before.
        thisPass.insert(given[column]);
      }
    }
    earlierPasses.insert(thisPass.begin(), thisPass.end());
  }
}

TEST(TableCopies, EveryPassReadsTheTablesBytesAtAddressesOfItsOwn) {
  EnsureBenchmarkTable();
  const std::size_t half = SubStrArray.size() / 2;
  // Three passes must not exceed the copies of either half, or an address would rightly return and
  // fail the check.
  ExpectFreshCopies(workloads::TSubBenchmark1Workload{}, 0, half, 3);
  ExpectFreshCopies(workloads::TSubBenchmark2Workload{}, half, StringArray.size(), 3);
}

TEST(TableCopies, ThePassesGoRoundTheCopiesAndStartAgain) {
  const workloads::TTableCopies& table = workloads::PrepareTableCopies();
  const workloads::TCopiedHalf& copies = table.halves[0];
  ASSERT_EQ(copies.copies, workloads::FIRST_HALF_COPIES);
  copiesCalled.clear();
  volatile uint32_t slots[workloads::TSubBenchmark1Workload::SLOTS] = {};
  {
    const TCurrentCandidate current(RecordTheCopyCalled);
    // One pass more than there are copies, over pair 3 alone; its text must not be empty, since
    // null handles would all count as one address.
    workloads::RunPasses(workloads::TSubBenchmark1Workload{}, table, copies.copies + 1, 3, 4, slots, ANSWER_FOLD_START);
  }
  const std::size_t perPass = workloads::TSubBenchmark1Workload::CALLS_PER_ENTRY;
  std::set<CountedString> texts;
  for (std::size_t pass = 0; pass < copies.copies; ++pass) texts.insert(copiesCalled[pass * perPass].s);
  EXPECT_EQ(texts.size(), copies.copies);
  // With N copies, passes 0 to N - 1 use each of them once and pass N, counted from 0, is back at
  // the first.
  EXPECT_EQ(copiesCalled[copies.copies * perPass].s, copiesCalled[0].s);
}

}  // namespace
}  // namespace quarvel
