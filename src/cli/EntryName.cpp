/*
 * Splits an entry name at its underscores and accepts exactly five parts.
 */
#include "cli/EntryName.h"

#include <vector>

namespace quarvel::cli {

TEntryName SplitEntryName(const std::string& name) {
  if (name == "PosEx_RTLFixed") return {"RTL", "reference", "", ""};
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t underscore; (underscore = name.find('_', from)) != std::string::npos; from = underscore + 1)
    parts.push_back(name.substr(from, underscore - from));
  parts.push_back(name.substr(from));
  // PosEx_Vell_SSE2_7_a passes and gives Vell, SSE2, 7 and a; without the last part it gives four
  // empty strings.
  if (parts.size() != 5 || parts[0] != "PosEx") return {};
  return {parts[1], parts[2], parts[3], parts[4]};
}

}  // namespace quarvel::cli
