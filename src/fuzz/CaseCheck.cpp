/*
 * Sets the candidate's outcome on the guarded strings against the reference's answer, with faults
 * and changed caller state counting as failures even when the result is right.
 */
#include "fuzz/CaseCheck.h"

namespace quarvel::fuzz {

std::optional<TCaseFailure> Judge(const TCallOutcome& outcome, int32_t expected) {
  if (outcome.kind == TCheckKind::Passed && outcome.result == expected) return std::nullopt;
  TCaseFailure failure;
  failure.expected = expected;
  // Passed gets this far only when the results differ, so it becomes WrongResult; another kind is
  // kept.
  failure.kind = outcome.kind == TCheckKind::Passed ? TCheckKind::WrongResult : outcome.kind;
  const bool faulted = failure.kind == TCheckKind::ReadOutside || failure.kind == TCheckKind::Wrote ||
                       failure.kind == TCheckKind::Fault;
  // After a fault the outcome's result is still its initial 0, not an answer.
  if (!faulted) failure.returned = outcome.result;
  failure.reason = failure.kind == TCheckKind::WrongResult ? CheckKindName(failure.kind) : outcome.detail;
  return failure;
}

std::optional<TCaseFailure> CheckCase(TPosExFunction candidate, TPosExFunction reference, TCaseArena& arena,
                                      const TFuzzCase& fuzzCase) {
  const TPlacedCase plain = arena.PlacePlain(fuzzCase);
  const int32_t expected = reference(plain.SubStr, plain.S, fuzzCase.Offset);
  return Judge(CallChecked(candidate, arena.Place(fuzzCase), fuzzCase.Offset, &arena), expected);
}

}  // namespace quarvel::fuzz
