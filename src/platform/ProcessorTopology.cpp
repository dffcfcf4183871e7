/*
 * Reads two kernel text files whole and hands their contents to parsers that work on plain text
 * and touch no file themselves. The online list goes through ParseProcessorList; when that gives
 * nullopt, OnlineProcessors numbers the processors from 0 up to OnlineProcessorCount instead. The
 * processor table goes through ParseInitialApicIds, which walks it line by line and ties each
 * identifier to the processor number read last.
 */
#include "platform/ProcessorTopology.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/PinnedThreads.h"

namespace quarvel::platform {
namespace {

constexpr char ONLINE_LIST[] = "/sys/devices/system/cpu/online";
constexpr char PROCESSOR_TABLE[] = "/proc/cpuinfo";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::optional<uint32_t> Number(std::string_view text) {
  text = Trim(text);
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the check of end refuses "3x"; a
  // value too large for 32 bits comes back as an error.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "name : value" split at the colon; nullopt for a line without one.
std::optional<std::pair<std::string_view, std::string_view>> Field(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return std::pair{Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))};
}

std::string ReadWhole(const char* path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  // A file that did not open leaves its stream failed and gives an empty string, which
  // ParseProcessorList refuses and ParseInitialApicIds turns into an empty map.
  return file ? text.str() : std::string{};
}

}  // namespace

std::optional<std::vector<uint32_t>> ParseProcessorList(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  std::vector<uint32_t> processors;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view range = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    const std::size_t dash = range.find('-');
    const std::optional<uint32_t> first = Number(range.substr(0, dash));
    const std::optional<uint32_t> last = dash == std::string_view::npos ? first : Number(range.substr(dash + 1));
    // Ranges must ascend without overlap: in "0-3,3" the second range starts at 3, not above the 3
    // already stored, so the whole list is refused.
    if (!first || !last || *last < *first || (!processors.empty() && *first <= processors.back())) return std::nullopt;
    for (uint32_t processor = *first; processor <= *last; ++processor) processors.push_back(processor);
  }
  return processors;
}

std::vector<uint32_t> OnlineProcessors() {
  if (std::optional<std::vector<uint32_t>> online = ParseProcessorList(ReadWhole(ONLINE_LIST))) return *online;
  std::vector<uint32_t> all(OnlineProcessorCount());
  for (uint32_t processor = 0; processor < all.size(); ++processor) all[processor] = processor;
  return all;
}

std::map<uint32_t, uint32_t> ParseInitialApicIds(std::string_view cpuinfo) {
  std::map<uint32_t, uint32_t> ids;
  std::optional<uint32_t> processor;
  while (!cpuinfo.empty()) {
    const std::size_t end = cpuinfo.find('\n');
    const std::string_view line = cpuinfo.substr(0, end);
    cpuinfo = end == std::string_view::npos ? std::string_view{} : cpuinfo.substr(end + 1);
    const auto field = Field(line);
    if (!field) continue;
    if (field->first == "processor") {
      // A malformed number clears processor, so the identifier after it is dropped, not credited
      // to the processor before.
      processor = Number(field->second);
    } else if (field->first == "initial apicid" && processor) {
      // An identifier of 300 is stored as 44.
      if (const std::optional<uint32_t> id = Number(field->second)) ids[*processor] = *id & 0xFF;
    }
  }
  return ids;
}

std::map<uint32_t, uint32_t> KernelInitialApicIds() { return ParseInitialApicIds(ReadWhole(PROCESSOR_TABLE)); }

}  // namespace quarvel::platform
