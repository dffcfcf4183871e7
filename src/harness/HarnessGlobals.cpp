/*
 * Starts each thread's own PosExFunction at PosEx_RTLFixed, so it is never null.
 */
#include "harness/HarnessGlobals.h"

#include "candidates/PosExRTLUnit.h"

namespace quarvel {

constinit thread_local TPosExFunction PosExFunction = PosEx_RTLFixed;

}  // namespace quarvel
