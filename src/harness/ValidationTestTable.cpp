/*
 * Turns each row of ValidationTests.def into a captureless lambda, which converts to a plain
 * function pointer; the span and the count both read that one array.
 */
#include "harness/ValidationTestTable.h"

#include <iterator>

#include "harness/MainForm.h"

namespace quarvel {
namespace {

constexpr TValidationTest VALIDATION_TESTS[] = {
#define QUARVEL_VALIDATION_TEST(name) [](TMainForm& form) { return form.name(); },
#include "harness/ValidationTests.def"
#undef QUARVEL_VALIDATION_TEST
};

}  // namespace

std::span<const TValidationTest> ValidationTests() { return VALIDATION_TESTS; }

int ValidationTestCount() { return static_cast<int>(std::size(VALIDATION_TESTS)); }

}  // namespace quarvel
