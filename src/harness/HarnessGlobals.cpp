#include "harness/HarnessGlobals.h"

#include "candidates/PosExRTLUnit.h"

namespace quarvel {

TPosExFunction PosExFunction = PosEx_RTLFixed;

}  // namespace quarvel
