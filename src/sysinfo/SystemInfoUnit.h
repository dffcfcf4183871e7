// The texts that describe the processor, the operating system, the build and
// the program's version, for the window caption, the report headers and the
// report file names. Each overload without a machine reads the real one.
#pragma once

#include <cstdint>
#include <string>

#include "sysinfo/MachineSource.h"
#include "sysinfo/TarnwickCPUID.h"

namespace quarvel {

// The four parts of a file version.
struct TVersion {
  int32_t Major;
  int32_t Minor;
  int32_t Release;
  int32_t Build;
  friend constexpr bool operator==(const TVersion&, const TVersion&) = default;
};

// Name, CPUID signature, measured clock and processor counts. Measures the
// clock on the machine's first call and runs the hyper-threading probe on
// every call; raises the system error when either fails.
std::string SystemInfoCPU();
std::string SystemInfoCPU(TMachine& machine);

// Vendor display name and the vector extensions, e.g. "Intel MMX SSE SSE2 SSE3".
std::string SystemInfoCPUDetails();
std::string SystemInfoCPUDetails(const TCPU& cpu);

// Operating-system name and version; raises the system error when the
// version cannot be read.
std::string SystemInfoWindows();
std::string SystemInfoWindows(ISystemSource& system);
// The same text for a given version record.
std::string FormatOSVersion(const TOSVersionInfo& info);

// The compiler that built the program as one word, e.g. "GCC12.2.0".
std::string SystemInfoCompiler();

// The fixed build settings text "R- Q- O+".
std::string SystemInfoCompilerSettings();

// Reads the version record embedded in the file ModuleFileName into Ver and
// returns "%d.%d.%d.%d" of its file version (Product false) or product
// version (Product true); "No version info" when the file has none.
std::string GetModuleVersionDFL(const std::string& ModuleFileName, TVersion& Ver, bool Product);

// The program's own file version as "%d.%d.%d" ("1.6.4"; "0.0.0" when the
// program file carries no version).
std::string GetFormattedVersion();
std::string GetFormattedVersion(ISystemSource& system);

// The program file's name without its folder.
std::string ModuleBaseName();
std::string ModuleBaseName(ISystemSource& system);

}  // namespace quarvel
