/*
 * Collects the host name, processor 0's caches and the load averages from the system. For the
 * caches, the small files of each index folder are read first and their text is then handed to
 * ParseCacheLevel, which touches no files itself. A folder that fails either step is left out, and
 * the others are still reported.
 */
#include "platform/MachineFacts.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/FileContents.h"
#include "platform/ProcessorTopology.h"

namespace quarvel::platform {
namespace {

// The kernel's files end in a newline; left on, "48K\n" would give the unit "K\n", which matches
// no scale.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return text;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  try {
    return ReadFileContents(path.string());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::string HostName() {
  // The last byte stays zero because gethostname is not told of it, so even a name cut short is
  // terminated.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::optional<TCacheLevel> ParseCacheLevel(std::string_view type, std::string_view level, std::string_view size,
                                           std::string_view sharedList) {
  TCacheLevel cache;
  cache.type = std::string(Trimmed(type));
  if (cache.type.empty()) return std::nullopt;
  level = Trimmed(level);
  if (std::from_chars(level.data(), level.data() + level.size(), cache.level).ec != std::errc{} || cache.level <= 0)
    return std::nullopt;
  size = Trimmed(size);
  uint64_t amount = 0;
  const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), amount);
  if (error != std::errc{} || amount == 0) return std::nullopt;
  const std::string_view unit(end, size.data() + size.size() - end);
  // "48K" gives amount 48 and unit "K", so 48 * 1024 = 49152 bytes; 0 marks an unknown unit.
  const uint64_t scale = unit.empty() ? 1 : unit == "K" ? 1024 : unit == "M" ? 1024 * 1024 : 0;
  if (scale == 0) return std::nullopt;
  cache.sizeBytes = amount * scale;
  const std::optional<std::vector<uint32_t>> sharing = ParseProcessorList(Trimmed(sharedList));
  if (!sharing || sharing->empty()) return std::nullopt;
  cache.sharedBy = static_cast<int>(sharing->size());
  return cache;
}

std::vector<TCacheLevel> ProcessorCaches() {
  const std::filesystem::path folder = "/sys/devices/system/cpu/cpu0/cache";
  std::vector<TCacheLevel> caches;
  std::error_code error;
  // With the error argument, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& index : std::filesystem::directory_iterator(folder, error)) {
    if (index.path().filename().string().rfind("index", 0) != 0) continue;
    const auto type = ReadSmallFile(index.path() / "type");
    const auto level = ReadSmallFile(index.path() / "level");
    const auto size = ReadSmallFile(index.path() / "size");
    const auto shared = ReadSmallFile(index.path() / "shared_cpu_list");
    if (!type || !level || !size || !shared) continue;
    if (std::optional<TCacheLevel> cache = ParseCacheLevel(*type, *level, *size, *shared)) caches.push_back(*cache);
  }
  // Directory order is unspecified, so sort: level 1 "Data", level 1 "Instruction", then level 2.
  std::sort(caches.begin(), caches.end(), [](const TCacheLevel& a, const TCacheLevel& b) {
    return a.level != b.level ? a.level < b.level : a.type < b.type;
  });
  return caches;
}

std::optional<std::array<double, 3>> LoadAverages() {
  std::array<double, 3> loads{};
  // Fewer than three samples count as none.
  if (getloadavg(loads.data(), 3) != 3) return std::nullopt;
  return loads;
}

}  // namespace quarvel::platform
