// The operating-system description: the system's name, then its family tag
// and version number in parentheses, then its service-pack or kernel text.
#include "platform/SystemError.h"
#include "sysinfo/TextFormat.h"
#include "sysinfo/RealSources.h"
#include "sysinfo/SystemInfoUnit.h"

namespace quarvel {
namespace {

constexpr uint32_t OSVERSIONINFO_SIZE = 148;

struct TWindowsNameRow {
  uint32_t PlatformId;
  uint32_t Major;
  uint32_t Minor;
  const char* Name;
};

constexpr TWindowsNameRow WINDOWS_NAMES[] = {
    {VER_PLATFORM_WIN32_NT, 3, 51, "Windows NT 3.51"},
    {VER_PLATFORM_WIN32_NT, 4, 0, "Windows NT 4.0"},
    {VER_PLATFORM_WIN32_NT, 5, 0, "Windows 2000"},
    {VER_PLATFORM_WIN32_NT, 5, 1, "Windows XP"},
    {VER_PLATFORM_WIN32_NT, 5, 2, "Windows Server 2003"},
    {VER_PLATFORM_WIN32_NT, 6, 0, "Windows Vista"},
    {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "Windows 95"},
    {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "Windows 98"},
    {VER_PLATFORM_WIN32_WINDOWS, 4, 90, "Windows Me"},
};

std::string WindowsName(const TOSVersionInfo& info) {
  for (const TWindowsNameRow& row : WINDOWS_NAMES)
    if (row.PlatformId == info.dwPlatformId && row.Major == info.dwMajorVersion && row.Minor == info.dwMinorVersion)
      return row.Name;
  return {};
}

// The name and the opening of the version part for each known platform.
std::string NameAndFamily(const TOSVersionInfo& info) {
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32_NT: return WindowsName(info) + " (NT.";
    case VER_PLATFORM_WIN32_WINDOWS: return WindowsName(info) + " (9x.";
    case VER_PLATFORM_LINUX: return info.DistributionName + " (Linux.";
    default: return {};
  }
}

}  // namespace

std::string FormatOSVersion(const TOSVersionInfo& info) {
  // The service-pack text ends at its first NUL, within its 128 characters.
  const std::string csdVersion = std::string(info.szCSDVersion.c_str()).substr(0, CSD_VERSION_MAX);
  return NameAndFamily(info) +
         FormatText("%d.%d.%d", static_cast<int32_t>(info.dwMajorVersion), static_cast<int32_t>(info.dwMinorVersion),
                    static_cast<int32_t>(info.dwBuildNumber)) +
         ") " + csdVersion;
}

std::string SystemInfoWindows() { return SystemInfoWindows(RealSystem()); }

std::string SystemInfoWindows(ISystemSource& system) {
  TOSVersionInfo info{};
  info.dwOSVersionInfoSize = OSVERSIONINFO_SIZE;
  if (!system.GetVersionEx(info)) platform::RaiseLastOSError("reading the operating-system version");
  return FormatOSVersion(info);
}

}  // namespace quarvel
