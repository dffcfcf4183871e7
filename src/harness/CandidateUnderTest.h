// A candidate as the validation engine and the benchmark runner take it: a
// name for the reports and the entry point, called through the same pointer
// as the built-in entries.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "candidates/CountedString.h"

namespace quarvel {

// The answer a candidate gave at its last call, when that call was for
// exactly these arguments and returned.
using TLastAnswerFunction = std::optional<int32_t> (*)(CountedString SubStr, CountedString S, int32_t Offset);

struct TCandidateUnderTest {
  std::string name;            // shown in reports
  TPosExFunction function;     // called through the same pointer as built-ins
  // Optional: where function keeps its last answer, so a failing input is
  // reported with the answer it gave first, not the one it gives when asked
  // again.
  TLastAnswerFunction lastAnswer = nullptr;
};

// The last hexadecimal digit of the entry address (its residue modulo 16),
// as every report line shows it.
char AlignmentDigit(TPosExFunction function);

// The 81 entries of the candidate table, in table order.
std::vector<TCandidateUnderTest> BuiltInCandidates();

}  // namespace quarvel
