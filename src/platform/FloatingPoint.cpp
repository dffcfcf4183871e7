/*
 * Reads and sets the x87 and SSE control state of the calling thread through inline assembly; the
 * two units are configured separately.
 */
#include "platform/FloatingPoint.h"

namespace quarvel::platform {
namespace {

constexpr uint32_t MXCSR_EXCEPTION_MASKS = 0x1F80;  // bits 7..12: IM DM ZM OM UM PM
constexpr uint32_t MXCSR_ROUNDING = 0x6000;         // bits 13..14; 00 = to nearest

}  // namespace

void LoadFloatingPointControlWord(uint16_t ControlWord) {
  asm volatile("fldcw %0" : : "m"(ControlWord));
  // A register holding 0x6000 becomes 0x7F80 after the OR and 0x1F80 after the AND.
  const uint32_t mxcsr = (SseControlRegister() | MXCSR_EXCEPTION_MASKS) & ~MXCSR_ROUNDING;
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

uint16_t X87ControlWord() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

uint32_t SseControlRegister() {
  uint32_t mxcsr;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  return mxcsr;
}

}  // namespace quarvel::platform
