/*
 * Reads the version record out of an ELF file without loading the program. ReadVersionNote checks
 * the file header, lets FindSection walk the section table for the note's section, then copies the
 * note and checks its fields before handing out the version. The structures are read straight into
 * memory, and a failed read ends the search. The caller's info is written only when the status is
 * Found.
 */
#include "platform/VersionNote.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace quarvel::platform {
namespace {

template <class T>
bool ReadAt(std::ifstream& file, uint64_t offset, T& value) {
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char*>(&value), sizeof(value));
  return static_cast<bool>(file);
}

bool ReadBytesAt(std::ifstream& file, uint64_t offset, std::vector<char>& bytes) {
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

bool IsElf64LittleEndian(const Elf64_Ehdr& header) {
  // The entry size must equal Elf64_Shdr, because FindSection steps through the table by that
  // size.
  return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
         header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_shentsize == sizeof(Elf64_Shdr);
}

// Finds the section called name; false when the file has none.
bool FindSection(std::ifstream& file, const Elf64_Ehdr& header, const char* name, Elf64_Shdr& found) {
  Elf64_Shdr first{};
  // An offset of 0 means the file has no section table. A table that cannot be read also gives
  // false, which the caller reports as Missing.
  if (header.e_shoff == 0 || !ReadAt(file, header.e_shoff, first)) return false;
  // Large section counts and string-table indexes spill into section 0.
  const uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
  const uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
  Elf64_Shdr namesSection{};
  if (namesIndex >= count || !ReadAt(file, header.e_shoff + namesIndex * sizeof(Elf64_Shdr), namesSection))
    return false;
  std::vector<char> names(namesSection.sh_size);
  if (!ReadBytesAt(file, namesSection.sh_offset, names)) return false;

  const std::size_t nameLength = std::strlen(name);
  // Section 0 is reserved and never a match.
  for (uint64_t index = 1; index < count; ++index) {
    Elf64_Shdr section{};
    if (!ReadAt(file, header.e_shoff + index * sizeof(Elf64_Shdr), section)) return false;
    // The name and its terminating zero must fit in the table: with 30 bytes and a name of 21,
    // offset 8 is the last that passes.
    if (section.sh_name + nameLength >= names.size()) continue;
    // Comparing the zero as well keeps a longer name with the same beginning from matching.
    if (std::memcmp(names.data() + section.sh_name, name, nameLength + 1) == 0) {
      found = section;
      return true;
    }
  }
  return false;
}

}  // namespace

VersionNoteStatus ReadVersionNote(const std::string& path, FixedFileInfo& info) {
  std::ifstream file(path, std::ios::binary);
  Elf64_Ehdr header{};
  if (!file || !ReadAt(file, 0, header) || !IsElf64LittleEndian(header)) return VersionNoteStatus::Missing;
  Elf64_Shdr section{};
  if (!FindSection(file, header, VERSION_NOTE_SECTION, section) || section.sh_size == 0)
    return VersionNoteStatus::Missing;

  std::vector<char> bytes(section.sh_size);
  // A SHT_NOBITS section occupies no bytes in the file, so there is nothing to read at its offset.
  if (section.sh_type == SHT_NOBITS || !ReadBytesAt(file, section.sh_offset, bytes))
    return VersionNoteStatus::Unreadable;

  VersionNoteImage note{};
  // Bytes after the first note are allowed and ignored.
  if (bytes.size() < sizeof(note)) return VersionNoteStatus::Malformed;
  std::memcpy(&note, bytes.data(), sizeof(note));
  if (note.ownerSize != sizeof(VERSION_NOTE_OWNER) || note.descriptorSize != sizeof(FixedFileInfo) ||
      note.type != VERSION_NOTE_TYPE || std::memcmp(note.owner, VERSION_NOTE_OWNER, sizeof(note.owner)) != 0)
    return VersionNoteStatus::Malformed;
  info = note.info;
  return VersionNoteStatus::Found;
}

}  // namespace quarvel::platform
