// What a validation run tells an observer besides the window: each test as
// it begins, each failing input while its strings still exist, and an
// exception that ended the run. The window needs none of it; the validation
// engine records a candidate's failure details through it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "candidates/CountedString.h"

namespace quarvel {

// ErrorTrap's message for one failing input: "Function failed in Validate",
// the test number, " SubString: ", the pattern, " String: ", the text,
// " Offset: ", the offset; each string ends at its first zero byte, as the
// message box shows it.
std::string FailureMessage(int ValidateNo, CountedString SubS, CountedString S, int32_t Offset);

class IValidationObserver {
 public:
  virtual ~IValidationObserver() = default;
  // Test ValidateNo (1..ValidationTestCount()) begins. May throw to abandon the run, which then
  // records "Failed" as for any exception out of a test.
  virtual void TestStarted(int ValidateNo) = 0;
  // An input that failed: a mismatch or a fault, reported with ErrorTrap's
  // arguments, also for the faults that tests 8 to 11 and 20 do not trap.
  virtual void InputFailed(int ValidateNo, CountedString SubS, CountedString S, int32_t Offset) = 0;
  // An exception left the tests; the run records "Failed".
  virtual void RunAborted(std::exception_ptr error) = 0;
};

}  // namespace quarvel
