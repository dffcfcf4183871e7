// What ties a timed entry to its code, so that a comparison of result files
// pairs the same code only, whatever it was named: a loaded candidate's
// library (file and content hash) and symbol.
#pragma once

#include <string>

#include "external/LibraryIdentity.h"

namespace quarvel::engine {

struct TCodeIdentity {
  external::TLibraryIdentity library;
  std::string symbol;
};

}  // namespace quarvel::engine
