/*
 * Both functions parse names by underscore position alone and keep no state.
 */
#include "candidates/CandidateNames.h"

#include <algorithm>
#include <vector>

#include "candidates/CandidateTable.h"

namespace quarvel {

std::string_view AlgorithmOf(std::string_view Name) {
  const std::size_t size = Name.size();
  // More than two characters are required, so "_a" stays whole and the index size - 2 cannot wrap.
  const bool copySuffix = size > 2 && Name[size - 2] == '_' &&
                          std::find(COPY_SUFFIXES.begin(), COPY_SUFFIXES.end(), Name[size - 1]) != COPY_SUFFIXES.end();
  // Either result views the caller's characters, which must outlive it.
  return copySuffix ? Name.substr(0, size - 2) : Name;
}

TEntryName SplitEntryName(const std::string& name) {
  // This name splits into two parts, so the count test below would reject it.
  if (name == "PosEx_RTLFixed") return {"RTL", "reference", "", ""};
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t underscore; (underscore = name.find('_', from)) != std::string::npos; from = underscore + 1)
    parts.push_back(name.substr(from, underscore - from));
  parts.push_back(name.substr(from));
  if (parts.size() != 5 || parts[0] != "PosEx") return {};
  return {parts[1], parts[2], parts[3], parts[4]};
}

}  // namespace quarvel
