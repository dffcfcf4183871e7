#include "sysinfo/ProcessorCounting.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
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

// The identifiers the probe threads read, one per processor. Shared with
// the threads, so one that ends after a failed wait still writes into live
// storage.
std::vector<uint32_t> ProbeApicIds(TMachine& machine, const std::vector<uint32_t>& processors) {
  auto apicIds = std::make_shared<std::vector<uint32_t>>(processors.size(), 0);
  IProcessorSource& source = machine.processor;
  machine.system.RunPinned(
      processors, [apicIds, &source](std::size_t index) { CheckHTEnabledThread(source, &(*apicIds)[index]); },
      HT_PROBE_WAIT_LIMIT);
  return *apicIds;
}

// The kernel's record of the same identifiers; nullopt when it lacks one.
std::optional<std::vector<uint32_t>> RecordedApicIdsOf(TMachine& machine, const std::vector<uint32_t>& processors) {
  const std::map<uint32_t, uint32_t> recorded = machine.system.RecordedApicIds();
  std::vector<uint32_t> apicIds;
  for (uint32_t processor : processors) {
    const auto found = recorded.find(processor);
    if (found == recorded.end()) return std::nullopt;
    apicIds.push_back(found->second);
  }
  return apicIds;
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
  // Every online processor is probed, not only those this process may run
  // on: the counts name the machine in report headers and in the store, so
  // the affinity a run was started with must not change them. A thread may
  // be given processors outside its process's mask unless a processor set of
  // the system (a container's) forbids it; then the kernel's record of the
  // same identifiers stands in for the probe.
  std::vector<uint32_t> processors = machine.system.OnlineProcessors();
  if (processors.size() > CpuCount.Log) processors.resize(CpuCount.Log);

  std::vector<uint32_t> apicIds;
  try {
    apicIds = ProbeApicIds(machine, processors);
  } catch (const std::system_error& error) {
    if (error.code() != std::errc::invalid_argument) throw;
    std::optional<std::vector<uint32_t>> recorded = RecordedApicIdsOf(machine, processors);
    if (!recorded) throw;
    apicIds = std::move(*recorded);
  }
  return std::any_of(apicIds.begin(), apicIds.end(), [](uint32_t id) { return (id & 1) != 0; });
}

}  // namespace quarvel
