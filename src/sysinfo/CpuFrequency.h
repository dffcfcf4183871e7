// The processor clock: the time-stamp counter timed against the
// high-resolution counter, measured once per machine and then remembered.
#pragma once

#include "sysinfo/MachineSource.h"

namespace quarvel {

// The clock in hertz. The first call on a machine busy-waits about 0.75 s
// (0.5 s warm-up, 0.25 s measured); later calls return the same value at
// once. Raises the system error when the counter cannot be read, and then
// measures again on the next call.
double CalculateFrequencyCPU(TMachine& machine);

}  // namespace quarvel
