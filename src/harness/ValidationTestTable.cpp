/*
 * Turns the form's twenty validation methods into a constant array of plain function pointers,
 * which callers can walk as a span or merely count.
 */
#include "harness/ValidationTestTable.h"

#include <iterator>

#include "harness/MainForm.h"

namespace quarvel {
namespace {

// None of the lambdas captures anything, which is what lets them convert to the function pointer
// type. Order matters because the test methods carry their own VALIDATENO: index 19 must stay
// Validate20, which reports itself as 20.
constexpr TValidationTest VALIDATION_TESTS[] = {
    [](TMainForm& form) { return form.Validate1(); },  [](TMainForm& form) { return form.Validate2(); },
    [](TMainForm& form) { return form.Validate3(); },  [](TMainForm& form) { return form.Validate4(); },
    [](TMainForm& form) { return form.Validate5(); },  [](TMainForm& form) { return form.Validate6(); },
    [](TMainForm& form) { return form.Validate7(); },  [](TMainForm& form) { return form.Validate8(); },
    [](TMainForm& form) { return form.Validate9(); },  [](TMainForm& form) { return form.Validate10(); },
    [](TMainForm& form) { return form.Validate11(); }, [](TMainForm& form) { return form.Validate12(); },
    [](TMainForm& form) { return form.Validate13(); }, [](TMainForm& form) { return form.Validate14(); },
    [](TMainForm& form) { return form.Validate15(); }, [](TMainForm& form) { return form.Validate16(); },
    [](TMainForm& form) { return form.Validate17(); }, [](TMainForm& form) { return form.Validate18(); },
    [](TMainForm& form) { return form.Validate19(); }, [](TMainForm& form) { return form.Validate20(); },
};

}  // namespace

// The span owns nothing; it views the static array and so stays valid for the whole run.
std::span<const TValidationTest> ValidationTests() { return VALIDATION_TESTS; }

int ValidationTestCount() { return static_cast<int>(std::size(VALIDATION_TESTS)); }

}  // namespace quarvel
