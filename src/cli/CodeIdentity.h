// A benchmark row's ties to its code (engine/CodeIdentity.h) as JSON
// members.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/CodeIdentity.h"

namespace quarvel::cli {

using engine::TCodeIdentity;

// "library", "library_sha256" and "symbol" of a loaded candidate; all three
// null for a built-in entry (Code empty).
void AddCodeIdentity(nlohmann::ordered_json& row, const std::optional<TCodeIdentity>& code);

}  // namespace quarvel::cli
