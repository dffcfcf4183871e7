// Counting the processors: logical processors, logical processors per core
// (2 or more only when hyper-threading is active) and cores per package.
// Hyper-threading is judged by one probe thread per logical processor that
// reads the initial APIC identifier of the processor it is pinned to.
#pragma once

#include <chrono>
#include <cstdint>

#include "sysinfo/MachineSource.h"

namespace quarvel {

using TCpuIdRecord = TRegisters;

struct TCpuCount {
  uint32_t Log;
  uint32_t LogPerCore;
  uint32_t CorePerPhys;
  friend constexpr bool operator==(const TCpuCount&, const TCpuCount&) = default;
};

inline constexpr std::chrono::milliseconds HT_PROBE_WAIT_LIMIT{1000};

// CPUID with EAX = InfoIndex and ECX = 0.
void CpuId(IProcessorSource& source, uint32_t InfoIndex, TCpuIdRecord& Res);

// The method for AMD processors, and the one for every other vendor.
void CountCPUsAMD(TMachine& machine, TCpuCount& CpuCount);
void CountCPUsIntel(TMachine& machine, TCpuCount& CpuCount);

// True when a probe thread saw an odd initial APIC identifier. Probes the
// first CpuCount.Log online processors, whatever the affinity of the
// process; where the system lets no thread run on one of them, reads the
// identifiers the kernel recorded instead. Raises the system error when a
// probe thread cannot be started (and no record stands in) or the wait
// fails or passes HT_PROBE_WAIT_LIMIT.
bool CheckHTEnabled(TMachine& machine, const TCpuCount& CpuCount);

// The body of one probe thread: stores bits 31..24 of EBX of leaf 1 (the
// initial APIC identifier of the processor it runs on) in *Param.
void CheckHTEnabledThread(IProcessorSource& source, uint32_t* Param);

}  // namespace quarvel
