// Calls a candidate with known values in the registers the System V ABI makes
// callee-saved, so the caller can see whether the candidate gave them back.
// The upper half of rdx carries a mark too: the ABI leaves it undefined for
// the 32-bit Offset, and a candidate must not let it matter. Marked words
// above the return address show a candidate that writes into its caller's
// frame. The direction flag, the SSE and x87 control words and the x87 tag
// word are recorded after the call, and the control words put back and the
// x87 stack emptied where the candidate changed them, so a candidate that
// changes them is seen and does not change how its caller computes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "candidates/CountedString.h"

namespace quarvel::fuzz {

// rbx, rbp, r12, r13, r14, r15 in this order.
inline constexpr int CALLEE_SAVED_COUNT = 6;
inline constexpr const char* CALLEE_SAVED_NAMES[CALLEE_SAVED_COUNT] = {"rbx", "rbp", "r12",
                                                                      "r13", "r14", "r15"};
// Words of the caller's frame right above the candidate's return address;
// the candidate takes no stack arguments, so it has no business there.
inline constexpr int CALLER_FRAME_WORDS = 4;
// The direction flag's bit in rflags.
inline constexpr uint64_t DIRECTION_FLAG = 1u << 10;

struct TRegisterMarks {
  std::array<uint64_t, CALLEE_SAVED_COUNT> calleeSaved;  // loaded before the call
  uint32_t offsetUpperHalf;                              // the upper half of rdx at the call
  uint64_t callerFrame = 0;                              // written to each caller-frame word
};

struct TCalleeSavedRecord {
  std::array<uint64_t, CALLEE_SAVED_COUNT> after;              // the registers after the call
  uint64_t stackBefore;                                        // rsp right before the call
  uint64_t stackAfter;                                         // rsp right after the return
  std::array<uint64_t, CALLER_FRAME_WORDS> callerFrameAfter;  // the caller-frame words after the call
  uint64_t flagsAfter;                                         // rflags right after the return
  uint32_t mxcsrBefore, mxcsrAfter;                            // the SSE control and status register
  uint16_t x87ControlBefore, x87ControlAfter;                  // the x87 control word
  // The abridged x87 tag word (as FXSAVE stores it): a bit for each
  // register that holds a value, 0 when the stack holds none.
  uint16_t x87TagBefore, x87TagAfter;
};

// The probe's assembly addresses these fields by fixed offsets.
static_assert(offsetof(TRegisterMarks, offsetUpperHalf) == 48 && offsetof(TRegisterMarks, callerFrame) == 56);
static_assert(offsetof(TCalleeSavedRecord, stackBefore) == 48 && offsetof(TCalleeSavedRecord, stackAfter) == 56 &&
              offsetof(TCalleeSavedRecord, callerFrameAfter) == 64 && offsetof(TCalleeSavedRecord, flagsAfter) == 96 &&
              offsetof(TCalleeSavedRecord, mxcsrBefore) == 104 && offsetof(TCalleeSavedRecord, mxcsrAfter) == 108 &&
              offsetof(TCalleeSavedRecord, x87ControlBefore) == 112 &&
              offsetof(TCalleeSavedRecord, x87ControlAfter) == 114 &&
              offsetof(TCalleeSavedRecord, x87TagBefore) == 116 && offsetof(TCalleeSavedRecord, x87TagAfter) == 118);

// The MXCSR bits a candidate must leave as they are: rounding, flush to
// zero, denormals are zero and the exception masks. The exception flags
// (bits 0 to 5) are status, which any floating-point instruction may set.
inline constexpr uint32_t MXCSR_CONTROL_BITS = 0xFFC0;

}  // namespace quarvel::fuzz

// Loads the marks, calls candidate(SubStr, S, Offset) and fills record; the
// caller's own registers, its direction flag and control words are restored
// before it returns the candidate's result.
extern "C" int32_t CallWithMarkedRegisters(quarvel::TPosExFunction candidate, quarvel::CountedString SubStr,
                                           quarvel::CountedString S, int32_t Offset,
                                           const quarvel::fuzz::TRegisterMarks* marks,
                                           quarvel::fuzz::TCalleeSavedRecord* record);
