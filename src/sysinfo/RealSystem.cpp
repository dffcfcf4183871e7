// The operating-system services behind ISystemSource, all through the
// platform layer.
#include "platform/ExecutablePath.h"
#include "platform/OSVersion.h"
#include "platform/PerformanceCounter.h"
#include "platform/PinnedThreads.h"
#include "platform/ProcessorTopology.h"
#include "sysinfo/RealSources.h"

namespace quarvel {
namespace {

class MachineSystem final : public ISystemSource {
 public:
  uint32_t ProcessorCount() override { return platform::OnlineProcessorCount(); }

  std::vector<uint32_t> OnlineProcessors() override { return platform::OnlineProcessors(); }

  void RunPinned(const std::vector<uint32_t>& processors, std::function<void(std::size_t)> probe,
                 std::chrono::milliseconds limit) override {
    // This call owns its copy of probe and has no further use for it, so it is moved on.
    platform::RunPinnedThreads(processors, std::move(probe), limit);
  }

  std::map<uint32_t, uint32_t> RecordedApicIds() override { return platform::KernelInitialApicIds(); }

  bool QueryCounterFrequency(int64_t& Frequency) override { return platform::QueryCounterFrequency(Frequency); }

  bool QueryCounter(int64_t& count) override { return platform::QueryCounter(count); }

  // Writes to info only after the kernel query succeeds, so a failure leaves the record as the
  // caller passed it. dwOSVersionInfoSize is not touched in either case.
  bool GetVersionEx(TOSVersionInfo& info) override {
    platform::KernelIdentity kernel;
    if (!platform::QueryKernel(kernel)) return false;
    const platform::KernelRelease release = platform::ParseKernelRelease(kernel.release);
    info.dwMajorVersion = release.major;
    info.dwMinorVersion = release.minor;
    info.dwBuildNumber = release.patch;
    info.dwPlatformId = VER_PLATFORM_LINUX;
    // Cut to the same 128 characters that FormatOSVersion allows.
    info.szCSDVersion = kernel.version.substr(0, CSD_VERSION_MAX);
    info.DistributionName = platform::ReadDistributionName();
    return true;
  }

  std::string ModuleFileName() override { return platform::ExecutablePath(); }
};

}  // namespace

// The static is initialised once, even when several threads make the first call together.
ISystemSource& RealSystem() {
  static ISystemSource* const system = new MachineSystem;
  return *system;
}

TMachine& RealMachine() {
  // TMachine holds references, so the memory must exist before it and live as long. Callers of
  // RealMachine share this one object, which lets a clock measured for one serve the others.
  static TFrequencyMemory* const frequency = new TFrequencyMemory;
  static TMachine* const machine = new TMachine{RealProcessor(), RealSystem(), *frequency};
  return *machine;
}

}  // namespace quarvel
