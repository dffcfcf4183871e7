/*
 * Calls a candidate under the fault guard with marked registers and sorts what happened into a
 * kind and a detail text. A call that faults is judged by its signal and by where the arena puts
 * the address, and its register record is not looked at. A call that returns has its record
 * compared with the marks and with the values saved before the call. Results are not compared
 * here, so Passed says nothing about the answer.
 */
#include "fuzz/CallCheck.h"

#include <signal.h>

#include <algorithm>
#include <vector>

#include "platform/FaultGuard.h"

namespace quarvel::fuzz {

// Values loaded into the callee-saved registers before every call, into the
// upper half of rdx, which the ABI leaves undefined under the 32-bit Offset
// (used as part of an address, it points far outside any string), and into
// the caller's stack words above the return address.
const TRegisterMarks REGISTER_MARKS{{0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0x1111222233334444ull,
                                     0x5555666677778888ull, 0x9999AAAABBBBCCCCull, 0xDDDDEEEEFFFF0000ull},
                                    0xDEADBEEFu,
                                    0xC0FFEE00C0FFEE00ull};

const char* CheckKindName(TCheckKind kind) {
  switch (kind) {
    case TCheckKind::Passed: return "passed";
    case TCheckKind::WrongResult: return "wrong result";
    case TCheckKind::ReadOutside: return "read outside the strings";
    case TCheckKind::Wrote: return "wrote to a string";
    case TCheckKind::Fault: return "fault";
    case TCheckKind::CallerState: return "caller's state not kept";
  }
  return "";
}

// Gathers the differences before joining their names, so one text can report several; the
// caller-frame words share a single entry however many of them changed.
std::string CallerStateNotKept(const TCalleeSavedRecord& record) {
  std::vector<std::string> changed;
  for (int r = 0; r < CALLEE_SAVED_COUNT; ++r)
    if (record.after[r] != REGISTER_MARKS.calleeSaved[r]) changed.emplace_back(CALLEE_SAVED_NAMES[r]);
  if (record.stackAfter != record.stackBefore) changed.emplace_back("rsp");
  const auto& frame = record.callerFrameAfter;
  if (std::any_of(frame.begin(), frame.end(), [](uint64_t word) { return word != REGISTER_MARKS.callerFrame; }))
    changed.emplace_back("the caller's stack frame");
  if (record.flagsAfter & DIRECTION_FLAG) changed.emplace_back("the direction flag");
  // XOR leaves the bits that differ and the mask drops the status flags: 0x1F80 before and 0x1FA0
  // after differ by 0x20, which the mask clears, so nothing is reported.
  if ((record.mxcsrAfter ^ record.mxcsrBefore) & MXCSR_CONTROL_BITS) changed.emplace_back("the SSE control word");
  if (record.x87ControlAfter != record.x87ControlBefore) changed.emplace_back("the x87 control word");
  std::string text;
  for (const std::string& name : changed) text += (text.empty() ? "" : ", ") + name;
  return text;
}

TCallOutcome CallChecked(TPosExFunction candidate, const TPlacedCase& placed, int32_t Offset,
                         const TCaseArena* arena) {
  TCallOutcome outcome;
  TCalleeSavedRecord record{};
  try {
    outcome.result = platform::CallGuarded([&] {
      return CallWithMarkedRegisters(candidate, placed.SubStr, placed.S, Offset, &REGISTER_MARKS, &record);
    });
  } catch (const platform::CandidateFault& fault) {
    using TArea = TFaultPlace::TArea;
    // Only a segmentation fault with an arena at hand is located. Otherwise the default place,
    // Elsewhere without text, makes the kind Fault and leaves the signal's reason as the whole
    // detail.
    const TFaultPlace place = fault.Signal() == SIGSEGV && arena != nullptr
                                  ? arena->LocateFault(fault.Address(), fault.Write(), placed)
                                  : TFaultPlace{};
    outcome.kind = place.area == TArea::IntoString ? TCheckKind::Wrote
                   : place.area == TArea::Elsewhere ? TCheckKind::Fault
                                                    : TCheckKind::ReadOutside;
    outcome.detail = platform::FaultReason(fault.Signal());
    if (!place.text.empty()) outcome.detail = place.text + " (" + outcome.detail + ")";
    return outcome;
  }
  std::string notKept = CallerStateNotKept(record);
  // The result stays in the outcome beside the CallerState kind, because the call did return.
  if (!notKept.empty()) {
    outcome.kind = TCheckKind::CallerState;
    outcome.detail = "changed " + notKept;
  }
  return outcome;
}

}  // namespace quarvel::fuzz
