// The answers a candidate gives on the benchmark table, checked against the
// reference's: a candidate that finds the wrong place is fast for a reason
// of its own, and its time must not be ranked beside correct ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "candidates/CountedString.h"
#include "harness/AnswerDigest.h"

namespace quarvel {

struct TWrongAnswer {
  std::size_t pair;  // 1-based place in the benchmark table
  int32_t offset;
  int32_t expected;
  int32_t returned;
};

// Calls Candidate once on every pair of the benchmark table at every offset
// the two workloads use, in the order of one pass of each workload, and
// gives its answers in that order.
std::vector<int32_t> BenchmarkAnswersOf(TPosExFunction Candidate);

// The first of Answers (in BenchmarkAnswersOf's order) that differs from the
// reference's; nothing when all agree. Fewer answers than calls: the first
// missing one is wrong, with its returned value 0.
std::optional<TWrongAnswer> FirstWrongBenchmarkAnswer(const std::vector<int32_t>& Answers);

// The calls of one pass of each workload: the size of BenchmarkAnswersOf.
std::size_t BenchmarkAnswerCount();

// What the timed loops' digests (BenchmarkWorkloads.h) are when every
// answer is the reference's: passes1 passes of the first workload and
// passes2 of the second, each fold going on from pass to pass as it does
// from run to run and from slice to slice. Computed once for each count.
TWorkloadAnswers ReferenceWorkloadAnswers(uint64_t passes1, uint64_t passes2);

// The pairs of the benchmark table.
std::size_t BenchmarkPairCount();

// "wrong result in pair 12 (offset 3: returned 5, expected 4)".
std::string WrongAnswerText(const TWrongAnswer& Wrong);

}  // namespace quarvel
