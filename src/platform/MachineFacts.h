// Facts of this machine that benchmark-tracking tools expect beside the
// figures: the host's name, the processor caches the kernel describes, the
// load averages and the library build. Each is empty where the system does
// not tell.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

struct TCacheLevel {
  std::string type;  // "Data", "Instruction" or "Unified"
  int level = 0;
  uint64_t sizeBytes = 0;
  int sharedBy = 0;  // logical processors that share one such cache
};

// The host's name; empty when the system gives none.
std::string HostName();

// The caches of processor 0 (/sys/devices/system/cpu/cpu0/cache), by level
// then type; empty where the kernel does not describe them.
std::vector<TCacheLevel> ProcessorCaches();

// One cache from the kernel's files of an index folder: the contents of
// "type", "level", "size" ("48K") and "shared_cpu_list"; nullopt when one
// of them is missing or malformed.
std::optional<TCacheLevel> ParseCacheLevel(std::string_view type, std::string_view level, std::string_view size,
                                           std::string_view sharedList);

// The 1, 5 and 15 minute load averages; nullopt when they cannot be read.
std::optional<std::array<double, 3>> LoadAverages();

}  // namespace quarvel::platform
