#include "sysinfo/ProcessorCounting.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quarvel {
namespace {

constexpr uint32_t HTT_BIT = 1u << 28;  // EDX of leaf 1: hyper-threading capable
constexpr uint32_t CORE_COUNT_LEAF = 0x80000008;

uint32_t LogicalPerPackage(const TCpuIdRecord& leaf1) { return (leaf1.EBX >> 16) & 0xFF; }

// Logical processors per core from the package's counts, then the probe. A
// package reporting more cores than logical processors would give 0, which
// no later division may see: such a package has no hyper-threading, so 1.
void SettleLogPerCore(TMachine& machine, TCpuCount& CpuCount, uint32_t LogPerPhys) {
  CpuCount.LogPerCore = std::max<uint32_t>(LogPerPhys / CpuCount.CorePerPhys, 1);
  if (CpuCount.LogPerCore > 1 && !CheckHTEnabled(machine, CpuCount)) CpuCount.LogPerCore = 1;
}

}  // namespace

void CpuId(IProcessorSource& source, uint32_t InfoIndex, TCpuIdRecord& Res) { Res = source.CpuId(InfoIndex); }

void CountCPUsIntel(TMachine& machine, TCpuCount& CpuCount) {
  CpuCount = {machine.system.ProcessorCount(), 1, 1};
  TCpuIdRecord record{};
  CpuId(machine.processor, 0, record);
  const uint32_t infoCount = record.EAX;
  if (infoCount >= 4) {
    CpuId(machine.processor, 4, record);
    CpuCount.CorePerPhys = (record.EAX >> 26) + 1;
  }
  if (infoCount == 0) return;
  CpuId(machine.processor, 1, record);
  if ((record.EDX & HTT_BIT) == 0) return;
  const uint32_t logPerPhys = LogicalPerPackage(record);
  if (logPerPhys == 0) return;
  SettleLogPerCore(machine, CpuCount, logPerPhys);
}

void CountCPUsAMD(TMachine& machine, TCpuCount& CpuCount) {
  CpuCount = {machine.system.ProcessorCount(), 1, 1};
  TCpuIdRecord record{};
  CpuId(machine.processor, 0, record);
  if (record.EAX == 0) return;
  CpuId(machine.processor, 1, record);
  if ((record.EDX & HTT_BIT) == 0) return;
  const uint32_t logPerPhys = LogicalPerPackage(record);
  if (logPerPhys == 0) return;
  CpuId(machine.processor, EXTENDED_LEAVES, record);
  if (record.EAX < CORE_COUNT_LEAF) return;
  CpuId(machine.processor, CORE_COUNT_LEAF, record);
  CpuCount.CorePerPhys = (record.ECX & 0xFF) + 1;
  SettleLogPerCore(machine, CpuCount, logPerPhys);
}

void CheckHTEnabledThread(IProcessorSource& source, uint32_t* Param) {
  TCpuIdRecord record{};
  CpuId(source, 1, record);
  *Param = record.EBX >> 24;
}

bool CheckHTEnabled(TMachine& machine, const TCpuCount& CpuCount) {
  // Only processors this process may run on can take a pinned thread.
  std::vector<uint32_t> processors = machine.system.UsableProcessors();
  if (processors.size() > CpuCount.Log) processors.resize(CpuCount.Log);

  // Shared with the probes, so a thread that ends after a failed wait still
  // writes into live storage.
  auto apicIds = std::make_shared<std::vector<uint32_t>>(processors.size(), 0);
  IProcessorSource& source = machine.processor;
  machine.system.RunPinned(
      processors, [apicIds, &source](std::size_t index) { CheckHTEnabledThread(source, &(*apicIds)[index]); },
      HT_PROBE_WAIT_LIMIT);
  return std::any_of(apicIds->begin(), apicIds->end(), [](uint32_t id) { return (id & 1) != 0; });
}

}  // namespace quarvel
