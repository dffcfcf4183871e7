// A recorded machine played back through the machine sources: CPUID leaves,
// the ID flag, the FPU and SSE probes, per-processor APIC identifiers, a
// clock that advances by a fixed step per reading and a version record.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "sysinfo/MachineSource.h"
#include "sysinfo/TarnwickCPUID.h"

namespace quarvel::testing {

struct TLeafRecord {
  uint32_t Leaf;
  TRegisters Registers;
};

// What a recorded processor answers. A leaf recorded more than once answers
// its records in turn (leaf 2 with several passes), then repeats the last;
// a leaf not recorded answers zeros.
struct TRecordedProcessor {
  std::vector<TLeafRecord> Leaves{};
  bool HasCpuId = true;                        // the ID flag can be toggled
  TFpuProbeWords Fpu = {0x0000, 0x037F};       // an FPU after FNINIT
  bool XmmFaults = false;                      // the OS does not save XMM state
  std::vector<uint32_t> ApicIds{};             // per logical processor, into leaf 1
  uint32_t FailingLeaf = 0;                    // a leaf whose query throws (0: none)
};

// Leaf builders.
TLeafRecord Leaf0(uint32_t MaxLeaf, const char* VendorString);
TLeafRecord Leaf1(uint32_t Signature, uint32_t EBX, std::initializer_list<TCpuFeatures> Features);
TLeafRecord ExtendedMax(uint32_t MaxLeaf);
TLeafRecord ExtendedFeatures(std::initializer_list<TCpuExtendedFeatures> Features);
TLeafRecord Leaf2(std::initializer_list<uint8_t> Bytes);  // byte 0 (query count) first
TLeafRecord Leaf4(uint32_t CoresPerPackage);
// Logical processors per package, as EBX of leaf 1 carries them.
constexpr uint32_t LogicalPerPackage(uint32_t Count) { return Count << 16; }
TLeafRecord Leaf(uint32_t Number, uint32_t EAX, uint32_t EBX, uint32_t ECX, uint32_t EDX);
// The three brand-string leaves.
std::vector<TLeafRecord> BrandLeaves(const std::string& Brand);
// Joins leaf lists.
std::vector<TLeafRecord> Leaves(std::initializer_list<std::vector<TLeafRecord>> Parts);

// The replayed clock: the counter (nanoseconds) advances by Step at every
// reading; the time-stamp counter runs at ClockKHz against it.
struct ReplayClock {
  int64_t Counter = 1'000'000'000;
  int64_t Step = 1'000'000;
  uint64_t ClockKHz = 1'000'000;
  bool Fails = false;
  int Readings = 0;
};

class ReplayProcessor final : public IProcessorSource {
 public:
  ReplayProcessor(TRecordedProcessor Recording, ReplayClock& Clock);

  TRegisters CpuId(uint32_t Leaf) override;
  uint64_t RdTsc() override;
  uint64_t ReadFlags() override;
  void WriteFlags(uint64_t Flags) override;
  TFpuProbeWords ProbeFPU() override;
  void ExecuteXmmProbe() override;

  // The logical processor the probe in progress pretends to run on.
  void SetCurrentProcessor(int Processor) { current_ = Processor; }
  uint64_t FlagsWritten() const { return flagsWritten_; }
  int CpuIdCalls() const { return cpuIdCalls_; }
  const std::vector<uint32_t>& ApicIds() const { return recording_.ApicIds; }

 private:
  TRecordedProcessor recording_;
  ReplayClock& clock_;
  std::map<uint32_t, std::size_t> answered_;
  uint64_t flags_ = 0x202;  // IF and the always-one bit
  uint64_t flagsWritten_ = 0;
  int current_ = -1;
  int cpuIdCalls_ = 0;
};

struct TRecordedSystem {
  uint32_t ProcessorCount = 1;
  std::vector<uint32_t> Online{};    // empty: 0 .. ProcessorCount-1
  std::vector<uint32_t> Pinnable{};  // where a thread may be pinned; empty: everywhere
  bool ApicIdsRecorded = true;       // the kernel's record holds the processor's ApicIds
  bool ProbeTimesOut = false;
  TOSVersionInfo Version{};
  bool VersionFails = false;
  std::string ModuleFileName = "/opt/quarvel/bin/quarvel";
};

class ReplaySystem final : public ISystemSource {
 public:
  ReplaySystem(TRecordedSystem Recording, ReplayProcessor& Processor, ReplayClock& Clock);

  uint32_t ProcessorCount() override { return recording_.ProcessorCount; }
  std::vector<uint32_t> OnlineProcessors() override;
  std::map<uint32_t, uint32_t> RecordedApicIds() override;
  void RunPinned(const std::vector<uint32_t>& Processors, std::function<void(std::size_t)> Probe,
                 std::chrono::milliseconds Limit) override;
  bool QueryCounterFrequency(int64_t& Frequency) override;
  bool QueryCounter(int64_t& Count) override;
  bool GetVersionEx(TOSVersionInfo& Info) override;
  std::string ModuleFileName() override { return recording_.ModuleFileName; }

  const std::vector<uint32_t>& Probed() const { return probed_; }

 private:
  TRecordedSystem recording_;
  ReplayProcessor& processor_;
  ReplayClock& clock_;
  std::vector<uint32_t> probed_;
};

// A processor, a system and the machine's clock memory in one.
class ReplayMachine {
 public:
  ReplayMachine(TRecordedProcessor Processor, TRecordedSystem System, uint64_t ClockKHz = 1'000'000);
  TMachine& M() { return machine_; }
  ReplayProcessor& Processor() { return processor_; }
  ReplaySystem& System() { return system_; }
  ReplayClock& Clock() { return clock_; }
  TFrequencyMemory& Frequency() { return frequency_; }

 private:
  ReplayClock clock_;
  ReplayProcessor processor_;
  ReplaySystem system_;
  TFrequencyMemory frequency_;
  TMachine machine_;
};

}  // namespace quarvel::testing
