// Deliberately broken candidates, each with the test where its fault shows
// first and ErrorTrap's message for its first failing input. The battery
// tests, the validation engine's tests and the terminal program's tests
// plant them among real entries.
#pragma once

#include <string>
#include <vector>

#include "candidates/CountedString.h"

namespace quarvel::testing {

struct BrokenCase {
  const char* name;
  TPosExFunction function;
  const char* failingTest;  // the status line of the test that fails; null: passes
  std::string firstMessage;  // ErrorTrap's text of the first failing input; empty: none
  const char* why;
};

// The table: one case per kind of fault.
const std::vector<BrokenCase>& BrokenCases();
// The case of that name; raises std::out_of_range for none.
const BrokenCase& BrokenCaseNamed(const std::string& name);

// "Function failed in Validate" followed by rest.
std::string Message(const std::string& rest);

// Candidates outside the table, for tests of their own.
int32_t DereferencesEmptyStrings(CountedString SubStr, CountedString S, int32_t Offset);
int32_t TrapsOnThreePairs(CountedString SubStr, CountedString S, int32_t Offset);
int32_t SameObjectFoundEverywhere(CountedString SubStr, CountedString S, int32_t Offset);

}  // namespace quarvel::testing
