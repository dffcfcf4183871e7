// How the validation tests call the candidate. Every call goes through
// PosExFunction under the fault guard, so a candidate that faults becomes a
// failing input instead of a crash.
//
// A sweep runs a whole loop of calls under one guard: entering the guard
// costs once per loop, not once per call. When a call faults, the sweep
// reports that input, re-enters the guard and goes on with the next input,
// exactly as if every call had its own guard.
#pragma once

#include <cstdint>
#include <optional>

#include "candidates/CountedString.h"
#include "candidates/PosExRTLUnit.h"
#include "harness/HarnessGlobals.h"
#include "harness/MainForm.h"
#include "platform/FaultGuard.h"

namespace quarvel {

// One guarded call of the candidate; a fault raises platform::CandidateFault.
inline int32_t CallCandidate(CountedString SubStr, CountedString S, int32_t Offset) {
  return platform::CallGuarded([&] { return PosExFunction(SubStr, S, Offset); });
}

// CallCandidate for the tests that trap no fault: a fault still leaves the
// test as an exception, but the observer learns its input first.
inline int32_t CallCandidateObserved(TMainForm& form, int ValidateNo, CountedString SubStr, CountedString S,
                                     int32_t Offset) {
  try {
    return CallCandidate(SubStr, S, Offset);
  } catch (const platform::CandidateFault&) {
    form.ObserveFailingInput(ValidateNo, SubStr, S, Offset);
    throw;
  }
}

// Runs step(i) for i = first..last under one guard. step makes one candidate
// call and returns false on a mismatch; the sweep then stops and returns i.
// A fault in step(i) runs onFault(i) outside the guard and the sweep resumes
// at i + 1. step is copied into the guarded loop; it runs inside the guard
// and must not own objects with destructors: a fault abandons its frame.
// last must be below INT32_MAX.
template <class Step, class OnFault>
std::optional<int32_t> SweepGuarded(int32_t first, int32_t last, Step&& step, OnFault&& onFault) {
  // The input in flight; volatile so that its value survives the jump out of
  // a faulting call.
  volatile int32_t current = first;
  int32_t resume = first;
  while (resume <= last) {
    try {
      return platform::CallGuarded([&]() -> std::optional<int32_t> {
        // A local copy of the step, which the loop can keep in registers
        // across the candidate's calls.
        auto body = step;
        volatile int32_t* const inFlight = &current;
        for (int32_t i = resume, end = last; i <= end; ++i) {
          *inFlight = i;
          if (!body(i)) return i;
        }
        return std::nullopt;
      });
    } catch (const platform::CandidateFault&) {
      const int32_t faulted = current;
      onFault(faulted);
      resume = faulted + 1;
    }
  }
  return std::nullopt;
}

// The reference's answers for one pattern and text, asked for at increasing
// offsets. The answer at Offset is the first occurrence at or after Offset,
// so one call of the reference that finds position P also answers every
// Offset up to P, and an answer of 0 answers every larger Offset: a sweep
// over all offsets costs one reference call per occurrence instead of one
// per Offset, with the same values.
class TReferenceAnswers {
 public:
  TReferenceAnswers(CountedString SubStr, CountedString S) : subStr_(SubStr), s_(S) {}

  int32_t operator()(int32_t Offset) {
    if (Offset > answeredUpTo_) {
      answer_ = PosEx_RTLFixed(subStr_, s_, Offset);
      answeredUpTo_ = answer_ == 0 ? INT32_MAX : answer_;
    }
    return answer_;
  }

 private:
  CountedString subStr_;
  CountedString s_;
  int32_t answer_ = 0;
  int32_t answeredUpTo_ = 0;
};

// Calls the candidate on one pattern and text at every Offset from first to
// last and compares with expected(Offset). A fault reports its input through
// ErrorTrap, clears result and goes on; a mismatch reports its input and
// returns false, which ends the test.
template <class Expected>
bool SweepOffsets(TMainForm& form, int ValidateNo, CountedString SubStr, CountedString S,
                  int32_t first, int32_t last, Expected&& expected, bool& result) {
  const std::optional<int32_t> mismatch = SweepGuarded(
      first, last,
      [SubStr, S, &expected](int32_t Offset) { return PosExFunction(SubStr, S, Offset) == expected(Offset); },
      [&](int32_t Offset) {
        form.ErrorTrap(ValidateNo, SubStr, S, Offset);
        result = false;
      });
  if (!mismatch) return true;
  form.ErrorTrap(ValidateNo, SubStr, S, *mismatch);
  return false;
}

}  // namespace quarvel
