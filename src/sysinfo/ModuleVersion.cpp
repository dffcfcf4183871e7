// The program's version: a version note embedded in the program file at
// build time, read back from the file like any other file's version.
#include "platform/ExecutablePath.h"
#include "platform/VersionNote.h"
#include "sysinfo/TextFormat.h"
#include "sysinfo/RealSources.h"
#include "sysinfo/SystemInfoUnit.h"

namespace quarvel {
namespace {

constexpr char NO_VERSION_INFO[] = "No version info";

// Packs two 16-bit numbers into one word: HalfOf(2, 5) gives 0x00020005. Masking low keeps a value
// above 65535 from spilling into the high half.
constexpr uint32_t HalfOf(uint32_t high, uint32_t low) { return high << 16 | (low & 0xFFFF); }

// Every program linked with this module carries the note; product and file
// version are the same.
[[gnu::used, gnu::section(".note.quarvel.version"), gnu::aligned(4)]] const platform::VersionNoteImage VERSION_NOTE = {
    sizeof(platform::VERSION_NOTE_OWNER),
    sizeof(platform::FixedFileInfo),
    platform::VERSION_NOTE_TYPE,
    "Quarvel",
    {HalfOf(QUARVEL_VERSION_MAJOR, QUARVEL_VERSION_MINOR), HalfOf(QUARVEL_VERSION_RELEASE, QUARVEL_VERSION_BUILD),
     HalfOf(QUARVEL_VERSION_MAJOR, QUARVEL_VERSION_MINOR), HalfOf(QUARVEL_VERSION_RELEASE, QUARVEL_VERSION_BUILD)},
};

}  // namespace

std::string GetModuleVersionDFL(const std::string& ModuleFileName, TVersion& Ver, bool Product) {
  Ver = {0, 0, 0, 0};
  platform::FixedFileInfo info{};
  switch (platform::ReadVersionNote(ModuleFileName, info)) {
    case platform::VersionNoteStatus::Missing:
    case platform::VersionNoteStatus::Unreadable:
      return NO_VERSION_INFO;
    case platform::VersionNoteStatus::Malformed:
      return {};
    case platform::VersionNoteStatus::Found:
      break;
  }
  const uint32_t mostSignificant = Product ? info.dwProductVersionMS : info.dwFileVersionMS;
  const uint32_t leastSignificant = Product ? info.dwProductVersionLS : info.dwFileVersionLS;
  // Undoes HalfOf: 0x00020005 splits into Major 2 and Minor 5. The least significant word holds
  // Release and Build in the same way.
  Ver.Major = static_cast<int32_t>(mostSignificant >> 16);
  Ver.Minor = static_cast<int32_t>(mostSignificant & 0xFFFF);
  Ver.Release = static_cast<int32_t>(leastSignificant >> 16);
  Ver.Build = static_cast<int32_t>(leastSignificant & 0xFFFF);
  return FormatText("%d.%d.%d.%d", Ver.Major, Ver.Minor, Ver.Release, Ver.Build);
}

std::string GetFormattedVersion() { return GetFormattedVersion(RealSystem()); }

// The text GetModuleVersionDFL returns is dropped and only the numbers are used, so a program file
// whose note cannot be read shows as "0.0.0". The build number is left out.
std::string GetFormattedVersion(ISystemSource& system) {
  TVersion version{};
  GetModuleVersionDFL(system.ModuleFileName(), version, false);
  return FormatText("%d.%d.%d", version.Major, version.Minor, version.Release);
}

std::string ModuleBaseName() { return ModuleBaseName(RealSystem()); }

std::string ModuleBaseName(ISystemSource& system) { return platform::FileNameOf(system.ModuleFileName()); }

}  // namespace quarvel
