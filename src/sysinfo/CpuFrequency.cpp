#include "sysinfo/CpuFrequency.h"

#include "platform/SystemError.h"

namespace quarvel {
namespace {

int64_t ReadCounter(ISystemSource& System) {
  int64_t count = 0;
  if (!System.QueryCounter(count)) platform::RaiseLastOSError("QueryPerformanceCounter");
  return count;
}

// Reads the counter until it reaches End; returns the reading that did.
int64_t BusyWaitUntil(ISystemSource& System, int64_t End) {
  int64_t now = ReadCounter(System);
  while (now < End) now = ReadCounter(System);
  return now;
}

}  // namespace

double CalculateFrequencyCPU(TMachine& M) {
  if (M.Frequency.FrequencyCPUKnown) return M.Frequency.FrequencyCPU;

  int64_t perfFreq = 0;
  if (!M.System.QueryCounterFrequency(perfFreq)) platform::RaiseLastOSError("QueryPerformanceFrequency");
  int64_t perfStart = ReadCounter(M.System);
  BusyWaitUntil(M.System, perfStart + perfFreq / 2);  // warm-up: wake the core to full speed

  perfStart = ReadCounter(M.System);
  const uint64_t tscStart = M.Processor.RdTsc();
  const int64_t perfTemp = BusyWaitUntil(M.System, perfStart + perfFreq / 4);
  const uint64_t tscEnd = M.Processor.RdTsc();

  // The product of ticks and a nanosecond frequency can pass 2^63 when the
  // thread was held up, so it is formed in 128 bits.
  const unsigned __int128 numerator =
      static_cast<unsigned __int128>(tscEnd - tscStart) * static_cast<unsigned __int128>(perfFreq);
  M.Frequency.FrequencyCPU = static_cast<double>(numerator) / static_cast<double>(perfTemp - perfStart);
  M.Frequency.FrequencyCPUKnown = true;
  return M.Frequency.FrequencyCPU;
}

}  // namespace quarvel
