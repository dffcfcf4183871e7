// The floating-point settings of the harness's arithmetic.
#pragma once

#include <cstdint>

namespace quarvel::platform {

// Loads ControlWord into the x87 control word (fldcw), and sets the SSE
// control register to mask every exception and round to nearest, keeping
// its other bits. Errors then give infinities or not-a-number values.
void LoadFloatingPointControlWord(uint16_t ControlWord);

// The x87 control word and the SSE control register as they are now.
uint16_t X87ControlWord();
uint32_t SseControlRegister();

}  // namespace quarvel::platform
