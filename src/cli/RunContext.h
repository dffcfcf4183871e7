// The context object of the JSON results: which program, build and machine
// produced them, and when.
#pragma once

#include <nlohmann/json.hpp>

namespace quarvel::cli {

// Raised when the shape of the JSON results changes incompatibly.
inline constexpr int JSON_FORMAT_VERSION = 1;

// Measures the processor clock on first use (as a report header does).
nlohmann::ordered_json RunContext();

}  // namespace quarvel::cli
