/*
 * Replays the benchmark table through a candidate and through PosEx_RTLFixed, one untimed call
 * each per pair and offset, and stops at the first difference. The offsets come from the workload
 * types that the timed runs use, so the check covers the same arguments. Both the check and the
 * pair count call EnsureBenchmarkTable first, since the table is empty until something fills it.
 */
#include "harness/BenchmarkAnswers.h"

#include "candidates/PosExRTLUnit.h"
#include "harness/BenchmarkData.h"
#include "harness/BenchmarkWorkloads.h"

namespace quarvel {
namespace {

// The pairs [First, End) at each offset of Workload, as its runs call them.
template <int32_t... Offsets>
std::optional<TWrongAnswer> FirstWrongIn(workloads::TWorkload<Offsets...>, TPosExFunction candidate,
                                         std::size_t first, std::size_t end) {
  for (std::size_t pair = first; pair < end; ++pair)
    for (const int32_t offset : {Offsets...}) {
      const CountedString subStr = SubStrArray[pair].Handle();
      const CountedString s = StringArray[pair].Handle();
      const int32_t expected = PosEx_RTLFixed(subStr, s, offset);
      // Called directly rather than through PosExFunction, so the check leaves the current
      // candidate as it is.
      const int32_t returned = candidate(subStr, s, offset);
      // Indexes start at 0 and reported places at 1: a mismatch at index 43, the first pair of the
      // second half, is reported as pair 44.
      if (returned != expected) return TWrongAnswer{pair + 1, offset, expected, returned};
    }
  return std::nullopt;
}

}  // namespace

std::optional<TWrongAnswer> FirstWrongBenchmarkAnswer(TPosExFunction Candidate) {
  EnsureBenchmarkTable();
  // The first half of the table is the first workload's, the rest the second's.
  const std::size_t half = SubStrArray.size() / 2;
  if (auto wrong = FirstWrongIn(workloads::TSubBenchmark1Workload{}, Candidate, 0, half)) return wrong;
  return FirstWrongIn(workloads::TSubBenchmark2Workload{}, Candidate, half, SubStrArray.size());
}

std::size_t BenchmarkPairCount() {
  EnsureBenchmarkTable();
  return SubStrArray.size();
}

std::string WrongAnswerText(const TWrongAnswer& Wrong) {
  return "wrong result in pair " + std::to_string(Wrong.pair) + " (offset " + std::to_string(Wrong.offset) +
         ": returned " + std::to_string(Wrong.returned) + ", expected " + std::to_string(Wrong.expected) + ")";
}

}  // namespace quarvel
