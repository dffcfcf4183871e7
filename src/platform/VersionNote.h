// The version record a program file carries: an ELF note in its own section,
// holding the file and product version as most- and least-significant
// 32-bit halves (major << 16 | minor, release << 16 | build).
#pragma once

#include <cstdint>
#include <string>

namespace quarvel::platform {

inline constexpr char VERSION_NOTE_SECTION[] = ".note.quarvel.version";
inline constexpr char VERSION_NOTE_OWNER[8] = "Quarvel";
inline constexpr uint32_t VERSION_NOTE_TYPE = 1;

struct FixedFileInfo {
  uint32_t dwFileVersionMS;
  uint32_t dwFileVersionLS;
  uint32_t dwProductVersionMS;
  uint32_t dwProductVersionLS;
};

// The note as it lies in the section (ELF note layout, 4-byte aligned).
struct VersionNoteImage {
  uint32_t ownerSize;
  uint32_t descriptorSize;
  uint32_t type;
  char owner[sizeof(VERSION_NOTE_OWNER)];
  FixedFileInfo info;
};

enum class VersionNoteStatus {
  Missing,     // no such file, not a 64-bit ELF file, or no version section
  Unreadable,  // the section exists but its bytes cannot be read
  Malformed,   // the section holds no valid version note
  Found,
};

VersionNoteStatus ReadVersionNote(const std::string& path, FixedFileInfo& info);

}  // namespace quarvel::platform
