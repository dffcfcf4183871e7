// A case checked: the candidate's call with every check on against the
// reference's answer on the same strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "candidates/CountedString.h"
#include "fuzz/CallCheck.h"
#include "fuzz/CaseArena.h"
#include "fuzz/FuzzCase.h"

namespace quarvel::fuzz {

struct TCaseFailure {
  TCheckKind kind = TCheckKind::WrongResult;
  int32_t expected = 0;             // the reference's answer
  std::optional<int32_t> returned;  // the candidate's; none when it faulted
  std::string reason;               // "wrong result", or what the call did ("wrote to S at byte 3 ...")
};

// The verdict on a candidate's call whose outcome is known and the
// reference's answer: nothing when it passed.
std::optional<TCaseFailure> Judge(const TCallOutcome& outcome, int32_t expected);

// As Judge, for a failing call made again with the upper half of the
// Offset's register zero: a failure that goes away then is the register's
// ("returned 0 when the upper 32 bits of the offset register were set").
std::optional<TCaseFailure> JudgeWithCleanOffset(const TCallOutcome& marked, const TCallOutcome& clean,
                                                 int32_t expected);

// Asks the reference on a plain copy of the case, places it, calls the
// candidate with every check on, and judges; a failing call is made once
// more with the Offset's register clean.
std::optional<TCaseFailure> CheckCase(TPosExFunction candidate, TPosExFunction reference, TCaseArena& arena,
                                      const TFuzzCase& fuzzCase);

}  // namespace quarvel::fuzz
