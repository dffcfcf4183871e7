/*
 * Maps function names to their sizes by parsing the running executable's own ELF image. The first
 * FunctionSymbolSize call builds the map, and later calls only search it.
 */
#include "support/ElfSymbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>

namespace quarvel::testing {
namespace {

std::unordered_map<std::string, std::size_t> LoadFunctionSizes() {
  std::unordered_map<std::string, std::size_t> sizes;
  std::ifstream file("/proc/self/exe", std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (image.size() < sizeof(Elf64_Ehdr)) return sizes;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    // A stripped program has no such section, so the map stays empty and each lookup gives
    // nullopt.
    if (sections[i].sh_type != SHT_SYMTAB) continue;
    // For a symbol table, sh_link is the index of the section with its names, and st_name is an
    // offset into that section.
    const Elf64_Shdr& names = sections[sections[i].sh_link];
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
    const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
    for (std::size_t s = 0; s < count; ++s) {
      if (ELF64_ST_TYPE(symbols[s].st_info) != STT_FUNC) continue;
      // Where two functions share a name, the later symbol's size replaces the earlier one.
      sizes[image.data() + names.sh_offset + symbols[s].st_name] = symbols[s].st_size;
    }
  }
  return sizes;
}

}  // namespace

std::optional<std::size_t> FunctionSymbolSize(std::string_view name) {
  static const std::unordered_map<std::string, std::size_t> sizes = LoadFunctionSizes();
  auto found = sizes.find(std::string(name));
  if (found == sizes.end()) return std::nullopt;
  return found->second;
}

}  // namespace quarvel::testing
