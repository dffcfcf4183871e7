// One call of a candidate with every check on: under the fault guard, with
// marked callee-saved registers (CallProbe.h), on strings placed in a
// worker's arena. What the call did wrong is told apart by kind, so that a
// shrunk case keeps failing the same way and a child process can report it
// in one byte.
#pragma once

#include <cstdint>
#include <string>

#include "candidates/CountedString.h"
#include "fuzz/CallProbe.h"
#include "fuzz/CaseArena.h"

namespace quarvel::fuzz {

enum class TCheckKind : uint8_t {
  Passed,
  WrongResult,    // another result than the reference's
  ReadOutside,    // read into an inaccessible page next to a string
  Wrote,          // wrote to a string
  Fault,          // any other fault: a wild address, an illegal instruction, ...
  CallerState,    // a callee-saved register, rsp, the caller's frame, the direction flag or a control word changed
};
inline constexpr uint8_t LAST_CHECK_KIND = static_cast<uint8_t>(TCheckKind::CallerState);

// "wrong result", "read outside the strings", ...
const char* CheckKindName(TCheckKind kind);

// The marks CallChecked loads.
extern const TRegisterMarks REGISTER_MARKS;

// What a call failed to give back ("rbx, rsp, the direction flag"), or an
// empty text.
std::string CallerStateNotKept(const TCalleeSavedRecord& record);

struct TCallOutcome {
  int32_t result = 0;
  TCheckKind kind = TCheckKind::Passed;  // never WrongResult: the call alone does not know the answer
  std::string detail;                    // what went wrong, empty when it passed
};

// Calls candidate(SubStr, S, Offset) on a case the arena placed; a fault's
// detail says where it reached (arena may be null for strings placed
// elsewhere).
TCallOutcome CallChecked(TPosExFunction candidate, const TPlacedCase& placed, int32_t Offset,
                         const TCaseArena* arena);

}  // namespace quarvel::fuzz
