// Everything the processor identification and the system description texts
// read from the machine comes through these interfaces, so that a test can
// replay any recorded machine. RealMachine() reads the machine it runs on.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quarvel {

// The four registers one CPUID query returns, in this order.
struct TRegisters {
  uint32_t EAX;
  uint32_t EBX;
  uint32_t ECX;
  uint32_t EDX;
  friend constexpr bool operator==(const TRegisters&, const TRegisters&) = default;
};

// What the FPU probe stores: the status word (preset to FPU_PROBE_PRESET
// before FNINIT/FNSTSW, so it keeps that value when no FPU answers) and the
// control word stored after it.
inline constexpr uint16_t FPU_PROBE_PRESET = 0x5A5A;
struct TFpuProbeWords {
  uint16_t StatusWord;
  uint16_t ControlWord;
};

class IProcessorSource {
 public:
  virtual ~IProcessorSource() = default;
  // CPUID with EAX = leaf and ECX = 0.
  virtual TRegisters CpuId(uint32_t leaf) = 0;
  virtual uint64_t RdTsc() = 0;
  // The flags register, for the ID-flag (bit 21) toggle.
  virtual uint64_t ReadFlags() = 0;
  virtual void WriteFlags(uint64_t flags) = 0;
  // FNINIT, then FNSTSW and FNSTCW.
  virtual TFpuProbeWords ProbeFPU() = 0;
  // One SSE instruction that combines an XMM register with itself. It faults
  // when the operating system does not preserve the XMM registers; the
  // caller runs it under the fault guard.
  virtual void ExecuteXmmProbe() = 0;
};

// Platform identifiers of a version record: the two Windows families and
// this build's own identifier for Linux.
inline constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;
inline constexpr uint32_t VER_PLATFORM_LINUX = 0x4C494E58;  // "LINX"
inline constexpr std::size_t CSD_VERSION_MAX = 128;

// The operating-system version record. For Linux: kernel major.minor.patch,
// the kernel's version text in CSDVersion and the distribution's name.
struct TOSVersionInfo {
  uint32_t dwOSVersionInfoSize;
  uint32_t dwMajorVersion;
  uint32_t dwMinorVersion;
  uint32_t dwBuildNumber;
  uint32_t dwPlatformId;
  std::string szCSDVersion;
  std::string DistributionName;
};

class ISystemSource {
 public:
  virtual ~ISystemSource() = default;
  // Logical processors that are online.
  virtual uint32_t ProcessorCount() = 0;
  // Every online logical processor in ascending order, whatever the
  // processors this process may run on.
  virtual std::vector<uint32_t> OnlineProcessors() = 0;
  // Runs probe(i) on a thread pinned to processors[i], for every i, and waits
  // for all of them at most limit. Throws the system error on a failure or a
  // time-out; EINVAL when the system lets no thread of this process run on
  // one of the processors. A late thread keeps what probe captured alive,
  // and whatever it refers to (the processor source) must outlive it; the
  // real sources live for the whole process.
  virtual void RunPinned(const std::vector<uint32_t>& processors,
                         std::function<void(std::size_t)> probe,
                         std::chrono::milliseconds limit) = 0;
  // The initial APIC identifier of each processor as the kernel recorded it
  // when it brought the processor up, by processor number; empty when that
  // record cannot be read.
  virtual std::map<uint32_t, uint32_t> RecordedApicIds() = 0;
  // The high-resolution counter; false when it cannot be read (errno set).
  virtual bool QueryCounterFrequency(int64_t& Frequency) = 0;
  virtual bool QueryCounter(int64_t& count) = 0;
  // Fills the version record; false when the query fails (errno set).
  virtual bool GetVersionEx(TOSVersionInfo& info) = 0;
  // The full path of the program's own file.
  virtual std::string ModuleFileName() = 0;
};

// The clock measurement is made once per machine and remembered here.
struct TFrequencyMemory {
  double FrequencyCPU = 0.0;
  bool FrequencyCPUKnown = false;
};

struct TMachine {
  IProcessorSource& processor;
  ISystemSource& system;
  TFrequencyMemory& frequency;
};

// The machine the program runs on (process-wide, never destroyed).
TMachine& RealMachine();

}  // namespace quarvel
