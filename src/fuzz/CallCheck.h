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
  CallerState,    // a callee-saved register, rsp, the caller's frame, the direction flag, a control word or the x87 stack changed
  OffsetUpperHalf,  // the result or a fault changes with the upper half of the Offset's register
};
inline constexpr uint8_t LAST_CHECK_KIND = static_cast<uint8_t>(TCheckKind::OffsetUpperHalf);

// "wrong result", "read outside the strings", ...
const char* CheckKindName(TCheckKind kind);

// The marks CallChecked loads, and the same with the upper half of the
// Offset's register zero, to tell a candidate that uses it.
extern const TRegisterMarks REGISTER_MARKS;
extern const TRegisterMarks REGISTER_MARKS_OFFSET_CLEAN;

// What a call failed to give back ("rbx, rsp, the direction flag"), or an
// empty text.
std::string CallerStateNotKept(const TCalleeSavedRecord& record, const TRegisterMarks& marks = REGISTER_MARKS);

struct TCallOutcome {
  int32_t result = 0;
  TCheckKind kind = TCheckKind::Passed;  // never WrongResult: the call alone does not know the answer
  std::string detail;                    // what went wrong, empty when it passed
};

// What one call did, as facts alone, so that a process which did not make
// the call (and trusts nothing of the one that did) can judge them.
struct TCallObservation {
  int32_t result = 0;
  int32_t signal = 0;          // the fault's signal; 0 when the call returned
  uint8_t write = 0;           // the faulting access was a write
  uint64_t faultAddress = 0;
  uint64_t arenaBase = 0;      // the caller's arena (TCaseArena::Base), where faultAddress is placed
  uint64_t exhaustedMemoryLimit = 0;  // the fault came with this memory limit reached (platform/MemoryLimit.h)
  TCalleeSavedRecord record{};
};

// Calls candidate(SubStr, S, Offset) on a case placed in arena (or
// elsewhere when arena is null) with the given marks, under the fault
// guard, and keeps what it did.
TCallObservation ObserveCall(TPosExFunction candidate, const TPlacedCase& placed, int32_t Offset,
                             const TCaseArena* arena, const TRegisterMarks& marks = REGISTER_MARKS);

// Judges an observation made with REGISTER_MARKS (or those given): placed
// and arena are this process's placement of the same case, where a fault's
// detail says where it reached (arena may be null).
TCallOutcome JudgeCall(const TCallObservation& observed, const TPlacedCase& placed, const TCaseArena* arena,
                       const TRegisterMarks& marks = REGISTER_MARKS);

// ObserveCall and JudgeCall in one.
TCallOutcome CallChecked(TPosExFunction candidate, const TPlacedCase& placed, int32_t Offset,
                         const TCaseArena* arena, const TRegisterMarks& marks = REGISTER_MARKS);

}  // namespace quarvel::fuzz
