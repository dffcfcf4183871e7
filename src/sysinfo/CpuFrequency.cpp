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
  if (machine.Frequency.FrequencyCPUKnown) return machine.Frequency.FrequencyCPU;

  int64_t perfFreq = 0;
  if (!machine.System.QueryCounterFrequency(perfFreq)) platform::RaiseLastOSError("QueryPerformanceFrequency");
  int64_t perfStart = ReadCounter(machine.System);
  BusyWaitUntil(machine.System, perfStart + perfFreq / 2);  // warm-up: wake the core to full speed

  perfStart = ReadCounter(machine.System);
  const uint64_t tscStart = machine.Processor.RdTsc();
  const int64_t perfTemp = BusyWaitUntil(machine.System, perfStart + perfFreq / 4);
  const uint64_t tscEnd = machine.Processor.RdTsc();

  // The product of ticks and a nanosecond frequency can pass 2^63 when the
  // thread was held up, so it is formed in 128 bits.
  const unsigned __int128 numerator =
      static_cast<unsigned __int128>(tscEnd - tscStart) * static_cast<unsigned __int128>(perfFreq);
  machine.Frequency.FrequencyCPU = static_cast<double>(numerator) / static_cast<double>(perfTemp - perfStart);
  machine.Frequency.FrequencyCPUKnown = true;
  return machine.Frequency.FrequencyCPU;
}

}  // namespace quarvel
