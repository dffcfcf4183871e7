#include "platform/NearbyMappings.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace quarvel::platform {
namespace {

// Lines of /proc/self/maps: "start-end perms offset dev inode [name]".
std::vector<TMappedRange> OwnMappings() {
  std::vector<TMappedRange> mappings;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    TMappedRange range;
    char name[32] = "";
    unsigned long long start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %31s", &start, &end, name) < 2) continue;
    range.start = start;
    range.end = end;
    range.isStack = std::string(name) == "[stack]";
    mappings.push_back(range);
  }
  return mappings;
}

// Any address in the program's code: this function is linked into it.
std::uintptr_t ProgramCode() { return reinterpret_cast<std::uintptr_t>(&OwnMappings); }

}  // namespace

std::vector<TFreeRange> FreeRangesAbove(const std::vector<TMappedRange>& mappings, std::uintptr_t from) {
  const auto stack = std::find_if(mappings.begin(), mappings.end(), [](const TMappedRange& m) { return m.isStack; });
  if (stack == mappings.begin() || stack == mappings.end()) return {};
  // The top of the mapping area: the end of the highest mapping below the
  // stack. Above it lies the stack's room to grow, which stays free.
  const std::uintptr_t top = std::prev(stack)->end;
  std::vector<TFreeRange> ranges;
  std::uintptr_t cursor = from;
  for (auto m = mappings.begin(); m != stack && cursor < top; ++m) {
    if (m->end <= cursor) continue;
    if (m->start > cursor) ranges.push_back({cursor, m->start});
    cursor = m->end;
  }
  return ranges;
}

std::uintptr_t DistanceFromProgramCode(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address), code = ProgramCode();
  return at > code ? at - code : code - at;
}

bool TNearbyMappings::CanReserve() {
  rlimit limit{};
  return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY;
}

TNearbyMappings::TNearbyMappings() {
  if (!CanReserve()) return;
  // Reading the mappings allocates, which can move the heap's end into a
  // range before it is reserved; the next pass reads them again.
  constexpr int PASSES = 3;
  for (int pass = 0; pass < PASSES; ++pass) {
    bool moved = false;
    for (const TFreeRange& range : FreeRangesAbove(OwnMappings(), ProgramCode())) {
      void* wanted = reinterpret_cast<void*>(range.start);
      void* got = ::mmap(wanted, range.end - range.start, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
      if (got == MAP_FAILED) {
        moved = moved || errno == EEXIST;
        continue;
      }
      // A kernel that does not know MAP_FIXED_NOREPLACE takes the address as a hint.
      if (got != wanted) {
        ::munmap(got, range.end - range.start);
        continue;
      }
      reserved_.push_back(range);
    }
    if (!moved) break;
  }
}

TNearbyMappings::~TNearbyMappings() {
  for (const TFreeRange& range : reserved_) ::munmap(reinterpret_cast<void*>(range.start), range.end - range.start);
}

}  // namespace quarvel::platform
