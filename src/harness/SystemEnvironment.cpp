/*
 * Connects the harness to the real machine. A class without state answers the IHarnessEnvironment
 * calls by forwarding them to platform and system-information functions, and SystemEnvironment
 * hands out its single instance. Nothing is cached here, so a caller that asks twice causes two
 * queries. The main form falls back on this instance when it is built without an environment.
 */
#include "harness/HarnessEnvironment.h"
#include "platform/CommandLine.h"
#include "platform/ExecutablePath.h"
#include "platform/FloatingPoint.h"
#include "platform/PerformanceCounter.h"
#include "platform/UserLocale.h"
#include "sysinfo/SystemInfoUnit.h"
#include "sysinfo/TarnwickCPUID.h"

namespace quarvel {
namespace {

// "/opt/run" gives "/opt" and a bare "run" gives ".". A slash at index 0 is handled apart because
// cutting before it would turn "/run" into an empty path instead of "/".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class TSystemEnvironment final : public IHarnessEnvironment {
 public:
  std::vector<std::string> CommandLineArguments() override { return platform::CommandLineArguments(); }
  bool QueryPerformanceFrequency(int64_t& frequency) override { return platform::QueryCounterFrequency(frequency); }
  bool QueryPerformanceCounter(int64_t& count) override { return platform::QueryCounter(count); }
  std::string ShortDateText() override { return platform::UserShortDate(); }
  std::string LongTimeText() override { return platform::UserLongTime(); }
  char DecimalSeparator() override { return platform::UserDecimalSeparator(); }
  void LoadFloatingPointControlWord(uint16_t controlWord) override {
    platform::LoadFloatingPointControlWord(controlWord);
  }
  // The namespace qualifier is needed here and in the like-named methods below: without it the
  // name would find the member itself and the call would recurse without end.
  std::string SystemInfoCompiler() override { return quarvel::SystemInfoCompiler(); }
  std::string SystemInfoCompilerSettings() override { return quarvel::SystemInfoCompilerSettings(); }
  std::string SystemInfoCPUDetails() override { return quarvel::SystemInfoCPUDetails(); }
  std::string SystemInfoCPU() override { return quarvel::SystemInfoCPU(); }
  std::string SystemInfoWindows() override { return quarvel::SystemInfoWindows(); }
  std::string GetFormattedVersion() override { return quarvel::GetFormattedVersion(); }
  std::string TargetName() override { return TarnwickTargetStr[TarnwickTarget]; }
  std::string CpuString() override { return quarvel::CpuString(); }
  std::string ProgramFileName() override { return ModuleBaseName(); }
  std::string ProgramFolder() override { return FolderOf(platform::ExecutablePath()); }
};

}  // namespace

IHarnessEnvironment& SystemEnvironment() {
  // Built on the first call, which the language makes thread-safe, and kept until the program
  // ends, so the returned reference may be stored.
  static TSystemEnvironment environment;
  return environment;
}

}  // namespace quarvel
