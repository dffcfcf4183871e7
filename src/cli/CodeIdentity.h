// A benchmark row's ties to its code (engine/CodeIdentity.h) as JSON
// members.
#pragma once

#include <optional>
#include <string>

#include "engine/CodeIdentity.h"
#include "results/BenchDocument.h"

namespace quarvel::cli {

using engine::TCodeIdentity;

// The library, its hash and the symbol of a loaded candidate; all three
// empty for a built-in entry (Code empty).
results::TCodeFields CodeFields(const std::optional<TCodeIdentity>& code);

}  // namespace quarvel::cli
