/*
 * Inspects a candidate library with plain positioned reads, so none of its code runs.
 * CheckSharedObjectFile goes from coarse to fine (readable, ELF, word size and byte order,
 * machine, type) and throws at the first test that fails, since each later field has meaning only
 * once the earlier ones hold. ExportedSymbols goes from the section headers to the dynamic symbol
 * table and the string table linked to it, and answers an unreadable file with fewer names or
 * none. Both read through TFile, whose descriptor lasts as long as the object.
 */
#include "external/SharedObjectFile.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "external/LoadError.h"

namespace quarvel::external {
namespace {

// An open file read at offsets; closes itself.
class TFile {
 public:
  explicit TFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time, by when its number may belong to another
  // file.
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  int Fd() const { return fd_; }

  // Exactly `size` bytes at `offset`, or false.
  bool ReadAt(void* into, std::size_t size, uint64_t offset) const {
    // pread may return less than asked, so the loop goes on from where it stopped. Asking 64 bytes
    // of a 40-byte file gets 40, then 0, hence false, with the first 40 bytes of the buffer
    // already overwritten.
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
      const ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      bytes += got;
      size -= static_cast<std::size_t>(got);
      offset += static_cast<uint64_t>(got);
    }
    return true;
  }

 private:
  int fd_;
};


// Null for a machine without a name here, so that the caller can choose a vaguer wording.
const char* MachineName(uint16_t machine) {
  switch (machine) {
    case EM_386: return "32-bit x86";
    case EM_X86_64: return "x86-64";
    case EM_AARCH64: return "ARM 64-bit";
    case EM_ARM: return "ARM 32-bit";
    case EM_RISCV: return "RISC-V";
    case EM_PPC64: return "PowerPC 64-bit";
    case EM_S390: return "IBM Z";
    default: return nullptr;
  }
}

const char* ElfTypeName(uint16_t type) {
  switch (type) {
    case ET_REL: return "an object file (.o), not a shared library: link it with -shared";
    case ET_EXEC: return "an executable, not a shared library: build it with -shared -fPIC";
    case ET_CORE: return "a core dump, not a shared library";
    default: return "not a shared library";
  }
}

// The bytes are copied as they lie, so the fields make sense only for a 64-bit file in this
// machine's byte order; CheckSharedObjectFile establishes both before it calls this.
std::optional<Elf64_Ehdr> ReadElfHeader(const TFile& file) {
  Elf64_Ehdr header;
  if (!file.ReadAt(&header, sizeof header, 0)) return std::nullopt;
  return header;
}

}  // namespace

void CheckSharedObjectFile(const std::string& path, const std::string& readFrom) {
  // Built before the file is opened, so that no string work comes between a failing call and the
  // reading of errno.
  const std::string what = "cannot load candidate " + Quoted(path) + ": ";
  TFile file(readFrom.empty() ? path : readFrom);
  if (file.Fd() < 0) throw TLoadError(TLoadErrorKind::FileUnreadable, what + std::strerror(errno));
  struct stat status;
  if (::fstat(file.Fd(), &status) != 0) throw TLoadError(TLoadErrorKind::FileUnreadable, what + std::strerror(errno));
  // Opening a directory for reading succeeds and only the reads fail; without this test it would
  // be reported as not being an ELF file.
  if (S_ISDIR(status.st_mode)) throw TLoadError(TLoadErrorKind::FileUnreadable, what + std::strerror(EISDIR));

  unsigned char ident[EI_NIDENT] = {};
  if (!file.ReadAt(ident, sizeof ident, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
    throw TLoadError(TLoadErrorKind::NotSharedObject, what + "not a shared object (not an ELF file)");
  if (ident[EI_CLASS] != ELFCLASS64 || ident[EI_DATA] != ELFDATA2LSB) {
    // The machine field sits at the same place in both word sizes.
    uint16_t machine = 0;
    // The result may be ignored: in a file that ends before this field, machine stays 0, which has
    // no name.
    file.ReadAt(&machine, sizeof machine, offsetof(Elf64_Ehdr, e_machine));
    // In a big-endian file the two bytes arrive swapped (22, IBM Z, would read as 5632), so the
    // number is not looked up and the message falls back on the word size.
    const char* name = ident[EI_DATA] == ELFDATA2LSB ? MachineName(machine) : nullptr;
    throw TLoadError(TLoadErrorKind::WrongArchitecture,
                     what + "built for " + (name ? name : ident[EI_CLASS] == ELFCLASS32 ? "a 32-bit machine" : "another machine") +
                         ", this program runs on x86-64");
  }
  const std::optional<Elf64_Ehdr> header = ReadElfHeader(file);
  // The 16 identification bytes can be there without the rest: a 20-byte file gets this far and
  // fails here.
  if (!header) throw TLoadError(TLoadErrorKind::NotSharedObject, what + "not a shared object (truncated ELF header)");
  if (header->e_machine != EM_X86_64) {
    const char* name = MachineName(header->e_machine);
    throw TLoadError(TLoadErrorKind::WrongArchitecture, what + "built for " + (name ? name : "another machine") +
                                                            ", this program runs on x86-64");
  }
  if (header->e_type != ET_DYN) throw TLoadError(TLoadErrorKind::NotSharedObject, what + ElfTypeName(header->e_type));
}

std::vector<TExportedSymbol> ExportedSymbols(const std::string& path) {
  std::vector<TExportedSymbol> symbols;
  TFile file(path);
  if (file.Fd() < 0) return symbols;
  const std::optional<Elf64_Ehdr> header = ReadElfHeader(file);
  if (!header || header->e_shentsize != sizeof(Elf64_Shdr) || header->e_shnum == 0) return symbols;

  // e_shnum has 16 bits, so a damaged count costs less than 4 MiB here (65535 headers of 64
  // bytes).
  std::vector<Elf64_Shdr> sections(header->e_shnum);
  if (!file.ReadAt(sections.data(), sections.size() * sizeof(Elf64_Shdr), header->e_shoff)) return symbols;
  for (const Elf64_Shdr& section : sections) {
    // sh_link is the index of the table's string section and comes from the file, so it is checked
    // before it is used as an index below.
    if (section.sh_type != SHT_DYNSYM || section.sh_entsize != sizeof(Elf64_Sym) || section.sh_link >= sections.size())
      continue;
    // Bounded reads: a damaged file gives fewer names, never a huge buffer.
    constexpr uint64_t LARGEST_TABLE = 64u << 20;
    const Elf64_Shdr& strings = sections[section.sh_link];
    if (section.sh_size > LARGEST_TABLE || strings.sh_size > LARGEST_TABLE) continue;
    // The division drops an incomplete last entry: 100 bytes give 4 symbols of 24 bytes.
    std::vector<Elf64_Sym> table(section.sh_size / sizeof(Elf64_Sym));
    std::string names(strings.sh_size, '\0');
    if (!file.ReadAt(table.data(), table.size() * sizeof(Elf64_Sym), section.sh_offset) ||
        !file.ReadAt(names.data(), names.size(), strings.sh_offset))
      continue;
    for (const Elf64_Sym& symbol : table) {
      const unsigned binding = ELF64_ST_BIND(symbol.st_info), type = ELF64_ST_TYPE(symbol.st_info);
      const unsigned visibility = ELF64_ST_VISIBILITY(symbol.st_other);
      // Undefined symbols are what the library imports, not what it offers.
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= names.size()) continue;
      if ((binding != STB_GLOBAL && binding != STB_WEAK) || visibility == STV_HIDDEN || visibility == STV_INTERNAL)
        continue;
      // The name ends at its first zero byte; one that runs to the end of the table stops at the
      // terminator std::string keeps behind its contents.
      std::string name(names.c_str() + symbol.st_name);
      if (name.empty()) continue;
      symbols.push_back({std::move(name), type == STT_FUNC || type == STT_GNU_IFUNC});
    }
  }
  return symbols;
}

}  // namespace quarvel::external
