// The parts of an entry's name: PosEx_<family>_<kind>_<number>_<copy>; the
// reference PosEx_RTLFixed has none of them.
#pragma once

#include <string>

namespace quarvel::cli {

struct TEntryName {
  std::string family;  // "Vell", "Tarq", ...; "RTL" for the reference
  std::string kind;    // "Pas", "IA32", "SSE", "SSE2"; "reference" for the reference
  std::string number;  // the algorithm's number; empty for the reference
  std::string copy;    // "a".."d"; empty for the reference
};

// Names of another shape give family and kind empty.
TEntryName SplitEntryName(const std::string& name);

}  // namespace quarvel::cli
