// The answers a candidate gives on the benchmark table, checked against the
// reference's: a candidate that finds the wrong place is fast for a reason
// of its own, and its time must not be ranked beside correct ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "candidates/CountedString.h"

namespace quarvel {

struct TWrongAnswer {
  std::size_t pair;  // 1-based place in the benchmark table
  int32_t offset;
  int32_t expected;
  int32_t returned;
};

// Calls Candidate once on every pair of the benchmark table at every offset
// the two workloads use, and gives the first answer that differs from the
// reference's, or nothing when all agree.
std::optional<TWrongAnswer> FirstWrongBenchmarkAnswer(TPosExFunction Candidate);

// The pairs of the benchmark table.
std::size_t BenchmarkPairCount();

// "wrong result in pair 12 (offset 3: returned 5, expected 4)".
std::string WrongAnswerText(const TWrongAnswer& Wrong);

}  // namespace quarvel
