// The sources that read the machine the program runs on.
#pragma once

#include "sysinfo/MachineSource.h"

namespace quarvel {

// Process-wide and never destroyed, so a late probe thread may still use them.
IProcessorSource& RealProcessor();
ISystemSource& RealSystem();

}  // namespace quarvel
