#include "harness/ValidationRecorder.h"

#include <string>

#include "candidates/PosExRTLUnit.h"
#include "harness/FailureReason.h"
#include "platform/FaultGuard.h"

namespace quarvel {
namespace {

std::string Bytes(CountedString s) {
  const int32_t length = LengthOf(s);
  return length > 0 ? std::string(s, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

void TValidationRecorder::TestStarted(int ValidateNo) {
  currentTest_ = ValidateNo;
  if (testStarted_) testStarted_(ValidateNo);
}

// The input's strings still exist here, so the reference gives the expected
// result. The candidate's answer is the one it gave when it is on record;
// else it is asked once more, as a pure function gives the same answer or
// the same fault (and a fault is only known by asking again).
void TValidationRecorder::InputFailed(int ValidateNo, CountedString SubS, CountedString S, int32_t Offset) {
  if (failure_) return;
  TValidationFailure failure;
  failure.test = ValidateNo;
  failure.pattern = Bytes(SubS);
  failure.text = Bytes(S);
  failure.offset = Offset;
  failure.message = FailureMessage(ValidateNo, SubS, S, Offset);
  failure.expected = platform::CallGuarded([&] { return PosEx_RTLFixed(SubS, S, Offset); });
  if (const std::optional<int32_t> given = lastAnswer_ ? lastAnswer_(SubS, S, Offset) : std::nullopt) {
    failure.returned = given;
    failure.reason = "wrong result";
    failure_ = std::move(failure);
    return;
  }
  try {
    failure.returned = platform::CallGuarded([&] { return candidate_(SubS, S, Offset); });
    failure.reason = "wrong result";
  } catch (const platform::CandidateFault& fault) {
    failure.reason = platform::FaultReason(fault.Signal());
  }
  failure_ = std::move(failure);
}

void TValidationRecorder::RunAborted(std::exception_ptr error) {
  if (failure_) return;
  TValidationFailure failure;
  failure.test = currentTest_;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    failure.reason = exception.what();
  } catch (...) {
    failure.reason = "unknown error";
  }
  failure_ = std::move(failure);
}

TValidationFailure TValidationRecorder::Failure() const {
  if (failure_) return *failure_;
  TValidationFailure failure;
  failure.test = currentTest_;
  failure.reason = "failed";
  return failure;
}

}  // namespace quarvel
