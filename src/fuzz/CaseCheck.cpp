/*
 * Judges one case by comparing the candidate's checked call with the reference's answer. CheckCase
 * gets the reference's answer first, then calls the candidate, and only a failing call leads to a
 * second one. The second outcome can relabel the failure as the offset register's but never turns
 * it into a pass.
 */
#include "fuzz/CaseCheck.h"

namespace quarvel::fuzz {

std::optional<TCaseFailure> Judge(const TCallOutcome& outcome, int32_t expected) {
  if (outcome.kind == TCheckKind::Passed && outcome.result == expected) return std::nullopt;
  TCaseFailure failure;
  failure.expected = expected;
  failure.kind = outcome.kind == TCheckKind::Passed ? TCheckKind::WrongResult : outcome.kind;
  // These kinds leave no answer to report, so returned stays empty; CallerState, for one, keeps
  // its result.
  const bool faulted = failure.kind == TCheckKind::ReadOutside || failure.kind == TCheckKind::Wrote ||
                       failure.kind == TCheckKind::Fault;
  if (!faulted) failure.returned = outcome.result;
  failure.reason = failure.kind == TCheckKind::WrongResult ? CheckKindName(failure.kind) : outcome.detail;
  return failure;
}

std::optional<TCaseFailure> JudgeWithCleanOffset(const TCallOutcome& marked, const TCallOutcome& clean,
                                                 int32_t expected) {
  std::optional<TCaseFailure> failure = Judge(marked, expected);
  // The marked failure stands as it is if the clean call fails too, even in another way.
  if (!failure || failure->kind == TCheckKind::CallerState || Judge(clean, expected)) return failure;
  failure->kind = TCheckKind::OffsetUpperHalf;
  const std::string what = failure->returned ? "returned " + std::to_string(*failure->returned) : failure->reason;
  failure->reason = what + " when the upper 32 bits of the offset register were set; Offset is a 32-bit argument";
  return failure;
}

std::optional<TCaseFailure> CheckCase(TPosExFunction candidate, TPosExFunction reference, TCaseArena& arena,
                                      const TFuzzCase& fuzzCase) {
  const TPlacedCase plain = arena.PlacePlain(fuzzCase);
  const int32_t expected = reference(plain.SubStr, plain.S, fuzzCase.Offset);
  const TCallOutcome marked = CallChecked(candidate, arena.Place(fuzzCase), fuzzCase.Offset, &arena);
  if (marked.kind == TCheckKind::Passed && marked.result == expected) return std::nullopt;
  // Placed afresh, because the first call may have written to the strings.
  const TCallOutcome clean =
      CallChecked(candidate, arena.Place(fuzzCase), fuzzCase.Offset, &arena, REGISTER_MARKS_OFFSET_CLEAN);
  return JudgeWithCleanOffset(marked, clean, expected);
}

}  // namespace quarvel::fuzz
