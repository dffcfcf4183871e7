// What an entry's name says: PosEx_<family>_<kind>_<number>_<copy>, the
// copy one of the placement suffixes _a to _d; the reference PosEx_RTLFixed
// has none of these parts.
#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// The algorithm a candidate name belongs to: the name without "_a" to "_d".
std::string_view AlgorithmOf(std::string_view Name);

struct TEntryName {
  std::string family;  // "Vell", "Tarq", ...; "RTL" for the reference
  std::string kind;    // "Pas", "IA32", "SSE", "SSE2"; "reference" for the reference
  std::string number;  // the algorithm's number; empty for the reference
  std::string copy;    // "a".."d"; empty for the reference
};

// Names of another shape give family and kind empty.
TEntryName SplitEntryName(const std::string& name);

}  // namespace quarvel
