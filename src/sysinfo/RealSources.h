// The sources that read the machine the program runs on.
#pragma once

#include "sysinfo/MachineSource.h"

namespace quarvel {

// Process-wide and never destroyed, so a late probe thread may still use them.
ProcessorSource& RealProcessor();
SystemSource& RealSystem();

}  // namespace quarvel
