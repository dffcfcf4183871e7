// What ties a benchmark row to its code, so that a comparison of result
// files pairs the same code only, whatever it was named: a loaded
// candidate's library (file and content hash) and symbol.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "external/LibraryIdentity.h"

namespace quarvel::cli {

struct TCodeIdentity {
  external::TLibraryIdentity library;
  std::string symbol;
};

// "library", "library_sha256" and "symbol" of a loaded candidate; all three
// null for a built-in entry (Code empty).
void AddCodeIdentity(nlohmann::ordered_json& row, const std::optional<TCodeIdentity>& code);

}  // namespace quarvel::cli
