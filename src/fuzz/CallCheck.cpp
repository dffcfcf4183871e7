/*
 * Makes a guarded call and judges it in two separate steps. ObserveCall records either a returned
 * result with the register record or the facts of a fault, and JudgeCall turns that into a kind
 * and a text without calling the candidate. The observation carries the base of the arena it was
 * made in, so the judging may happen in another process with its own placement of the case. The
 * marks given to both steps must be the same, or registers that were kept would count as changed.
 */
#include "fuzz/CallCheck.h"

#include <signal.h>

#include <algorithm>
#include <vector>

#include "platform/FaultGuard.h"
#include "platform/MemoryLimit.h"

namespace quarvel::fuzz {

// Values loaded into the callee-saved registers before every call, into the
// upper half of rdx, which the ABI leaves undefined under the 32-bit Offset
// (used as part of an address, it points far outside any string), and into
// the caller's stack words above the return address.
const TRegisterMarks REGISTER_MARKS{{0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0x1111222233334444ull,
                                     0x5555666677778888ull, 0x9999AAAABBBBCCCCull, 0xDDDDEEEEFFFF0000ull},
                                    0xDEADBEEFu,
                                    0xC0FFEE00C0FFEE00ull};
// Differs from REGISTER_MARKS in the upper half of rdx alone, so a different outcome under the two
// points to that half. It copies from REGISTER_MARKS and so has to be defined after it.
const TRegisterMarks REGISTER_MARKS_OFFSET_CLEAN{REGISTER_MARKS.calleeSaved, 0, REGISTER_MARKS.callerFrame};

const char* CheckKindName(TCheckKind kind) {
  switch (kind) {
    case TCheckKind::Passed: return "passed";
    case TCheckKind::WrongResult: return "wrong result";
    case TCheckKind::ReadOutside: return "read outside the strings";
    case TCheckKind::Wrote: return "wrote to a string";
    case TCheckKind::Fault: return "fault";
    case TCheckKind::CallerState: return "caller's state not kept";
    case TCheckKind::OffsetUpperHalf: return "used the upper half of the Offset's register";
  }
  return "";
}

std::string CallerStateNotKept(const TCalleeSavedRecord& record, const TRegisterMarks& marks) {
  std::vector<std::string> changed;
  for (int r = 0; r < CALLEE_SAVED_COUNT; ++r)
    if (record.after[r] != marks.calleeSaved[r]) changed.emplace_back(CALLEE_SAVED_NAMES[r]);
  // The stack pointer cannot carry a mark, so it is compared with its own value before the call,
  // as are the control words and the x87 tag below.
  if (record.stackAfter != record.stackBefore) changed.emplace_back("rsp");
  const auto& frame = record.callerFrameAfter;
  if (std::any_of(frame.begin(), frame.end(), [&](uint64_t word) { return word != marks.callerFrame; }))
    changed.emplace_back("the caller's stack frame");
  if (record.flagsAfter & DIRECTION_FLAG) changed.emplace_back("the direction flag");
  // The XOR leaves the bits that changed, and the mask drops the exception flags: 0x1F80 to 0x1FA0
  // differs only in bit 5 and passes, while 0x1F80 to 0x9F80 differs in bit 15 and is reported.
  if ((record.mxcsrAfter ^ record.mxcsrBefore) & MXCSR_CONTROL_BITS) changed.emplace_back("the SSE control word");
  if (record.x87ControlAfter != record.x87ControlBefore) changed.emplace_back("the x87 control word");
  if (record.x87TagAfter != record.x87TagBefore) changed.emplace_back("the x87 stack (a value left on it)");
  std::string text;
  for (const std::string& name : changed) text += (text.empty() ? "" : ", ") + name;
  return text;
}

TCallObservation ObserveCall(TPosExFunction candidate, const TPlacedCase& placed, int32_t Offset,
                             const TCaseArena* arena, const TRegisterMarks& marks) {
  TCallObservation observed;
  observed.arenaBase = arena != nullptr ? arena->Base() : 0;
  try {
    observed.result = platform::CallGuarded([&] {
      return CallWithMarkedRegisters(candidate, placed.SubStr, placed.S, Offset, &marks, &observed.record);
    });
  } catch (const platform::CandidateFault& fault) {
    // A signal other than 0 marks the call as faulted. The result then stays 0, and the record
    // need not be filled, so neither may be judged.
    observed.signal = fault.Signal();
    observed.write = fault.Write() ? 1 : 0;
    observed.faultAddress = reinterpret_cast<uintptr_t>(fault.Address());
    observed.exhaustedMemoryLimit = platform::OwnExhaustedMemoryLimit();
  }
  return observed;
}

TCallOutcome JudgeCall(const TCallObservation& observed, const TPlacedCase& placed, const TCaseArena* arena,
                       const TRegisterMarks& marks) {
  TCallOutcome outcome;
  if (observed.signal != 0) {
    using TArea = TFaultPlace::TArea;
    // Only a SIGSEGV is located in the arena; other signals, or a call without an arena, keep the
    // default area, Elsewhere, and become Fault. The address is moved to this arena first:
    // 0x70001010 with the caller's base 0x70000000 becomes 0x50001010 when the base here is
    // 0x50000000.
    const TFaultPlace place =
        observed.signal == SIGSEGV && arena != nullptr
            ? arena->LocateFault(arena->SameAddress(observed.faultAddress, observed.arenaBase), observed.write != 0,
                                 placed)
            : TFaultPlace{};
    // The candidate sees the strings through a read-only view, where reading them does not fault,
    // so a fault inside a string was a write. The two areas not named here are those next to a
    // string.
    outcome.kind = place.area == TArea::IntoString ? TCheckKind::Wrote
                   : place.area == TArea::Elsewhere ? TCheckKind::Fault
                                                    : TCheckKind::ReadOutside;
    outcome.detail = platform::FaultReason(observed.signal, observed.exhaustedMemoryLimit);
    if (!place.text.empty()) outcome.detail = place.text + " (" + outcome.detail + ")";
    return outcome;
  }
  // The result is kept even when the caller's state was not, so it can still be compared.
  outcome.result = observed.result;
  std::string notKept = CallerStateNotKept(observed.record, marks);
  if (!notKept.empty()) {
    outcome.kind = TCheckKind::CallerState;
    outcome.detail = "changed " + notKept;
  }
  return outcome;
}

TCallOutcome CallChecked(TPosExFunction candidate, const TPlacedCase& placed, int32_t Offset,
                         const TCaseArena* arena, const TRegisterMarks& marks) {
  // Both steps use the same arena, so the bases cancel and the fault address stays as it is.
  return JudgeCall(ObserveCall(candidate, placed, Offset, arena, marks), placed, arena, marks);
}

}  // namespace quarvel::fuzz
