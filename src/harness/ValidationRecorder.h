// The observer that one validation run of the engine puts on its form: it
// keeps the first failing input with the expected and the returned result,
// and passes each test's start on.
#pragma once

#include <functional>
#include <optional>

#include "harness/ValidationEngine.h"
#include "harness/ValidationObserver.h"

namespace quarvel {

class TValidationRecorder final : public IValidationObserver {
 public:
  TValidationRecorder(const TCandidateUnderTest& candidate, const std::function<void(int)>& testStarted)
      : candidate_(candidate.function), lastAnswer_(candidate.lastAnswer), testStarted_(testStarted) {}

  void TestStarted(int ValidateNo) override;
  void InputFailed(int ValidateNo, CountedString SubS, CountedString S, int32_t Offset) override;
  void RunAborted(std::exception_ptr error) override;

  // The first failure; for a run that failed without naming an input, the
  // test that was running.
  TValidationFailure Failure() const;

 private:
  TPosExFunction candidate_;
  TLastAnswerFunction lastAnswer_;
  const std::function<void(int)>& testStarted_;
  int currentTest_ = 0;
  std::optional<TValidationFailure> failure_;
};

}  // namespace quarvel
