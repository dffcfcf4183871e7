#include "sysinfo/CpuFrequency.h"

#include "platform/SystemError.h"

namespace quarvel {
namespace {

int64_t ReadCounter(ISystemSource& system) {
  int64_t count = 0;
  if (!system.QueryCounter(count)) platform::RaiseLastOSError("QueryPerformanceCounter");
  return count;
}

// Reads the counter until it reaches end; returns the reading that did.
int64_t BusyWaitUntil(ISystemSource& system, int64_t end) {
  int64_t now = ReadCounter(system);
  while (now < end) now = ReadCounter(system);
  return now;
}

}  // namespace

double CalculateFrequencyCPU(TMachine& machine) {
  if (machine.frequency.FrequencyCPUKnown) return machine.frequency.FrequencyCPU;

  int64_t perfFreq = 0;
  if (!machine.system.QueryCounterFrequency(perfFreq)) platform::RaiseLastOSError("QueryPerformanceFrequency");
  int64_t perfStart = ReadCounter(machine.system);
  BusyWaitUntil(machine.system, perfStart + perfFreq / 2);  // warm-up: wake the core to full speed

  perfStart = ReadCounter(machine.system);
  const uint64_t tscStart = machine.processor.RdTsc();
  const int64_t perfTemp = BusyWaitUntil(machine.system, perfStart + perfFreq / 4);
  const uint64_t tscEnd = machine.processor.RdTsc();

  // The product of ticks and a nanosecond frequency can pass 2^63 when the
  // thread was held up, so it is formed in 128 bits.
  const unsigned __int128 numerator =
      static_cast<unsigned __int128>(tscEnd - tscStart) * static_cast<unsigned __int128>(perfFreq);
  machine.frequency.FrequencyCPU = static_cast<double>(numerator) / static_cast<double>(perfTemp - perfStart);
  machine.frequency.FrequencyCPUKnown = true;
  return machine.frequency.FrequencyCPU;
}

}  // namespace quarvel
