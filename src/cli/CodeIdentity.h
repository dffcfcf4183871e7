// What ties a benchmark row to its code, so that a comparison of result
// files pairs the same code only, whatever it was named: a loaded
// candidate's library (file and content hash) and symbol.
#pragma once

#include <optional>
#include <string>

#include "external/LibraryIdentity.h"
#include "results/BenchDocument.h"

namespace quarvel::cli {

struct TCodeIdentity {
  external::TLibraryIdentity library;
  std::string symbol;
};

// The library, its hash and the symbol of a loaded candidate; all three
// empty for a built-in entry (Code empty).
results::TCodeFields CodeFields(const std::optional<TCodeIdentity>& code);

}  // namespace quarvel::cli
