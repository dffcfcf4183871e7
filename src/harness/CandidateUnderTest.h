// A candidate as the validation engine and the benchmark runner take it: a
// name for the reports and the entry point, called through the same pointer
// as the built-in entries.
#pragma once

#include <string>
#include <vector>

#include "candidates/CountedString.h"

namespace quarvel {

struct TCandidateUnderTest {
  std::string name;            // shown in reports
  TPosExFunction function;     // called through the same pointer as built-ins
};

// The last hexadecimal digit of the entry address (its residue modulo 16),
// as every report line shows it.
char AlignmentDigit(TPosExFunction function);

// The 81 entries of the candidate table, in table order.
std::vector<TCandidateUnderTest> BuiltInCandidates();

}  // namespace quarvel
