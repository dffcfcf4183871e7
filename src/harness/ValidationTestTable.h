// The validation tests in the order every run takes them, the rows of
// ValidationTests.def. A test's number (ValidateNo, the N of "Running
// ValidateN") is its place in this table, counted from 1, and the number of
// tests is the table's size: nothing else holds it.
#pragma once

#include <span>

namespace quarvel {

class TMainForm;

// One test of PosExFunction on the form; true when the candidate passed.
using TValidationTest = bool (*)(TMainForm& form);

std::span<const TValidationTest> ValidationTests();

// The number of tests, the last ValidateNo.
int ValidationTestCount();

}  // namespace quarvel
