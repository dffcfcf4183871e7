// The context object of the JSON results: which program, build and machine
// produced them, and when.
#pragma once

#include <nlohmann/json.hpp>

namespace quarvel::cli {

// Measures the processor clock on first use (as a report header does).
nlohmann::ordered_json RunContext();

}  // namespace quarvel::cli
