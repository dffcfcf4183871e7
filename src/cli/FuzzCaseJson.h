// A fuzz failure as the JSON object the results and --replay share: the
// shape of a validation failure (reason, offset, expected, returned, the
// strings as text and in hexadecimal) with the placement, the seed and the
// number of the generated case. Reading it back gives the same case.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzRun.h"

namespace quarvel::cli {

nlohmann::ordered_json FuzzFailureObject(const fuzz::TFuzzFailure& failure, uint64_t seed);

// What kind of generated case a failure was shrunk from: its kind, where
// its pattern was planted, which byte a near-miss changed, its text class.
nlohmann::ordered_json GeneratedObject(const fuzz::TCaseLabel& label);

// The cases of each text length class, by the class's name ("1025-2048").
nlohmann::ordered_json TextClassCounts(const fuzz::TClassCounts& counts);

// The case a failure object holds. Raises UsageError naming the field that
// is missing or wrong.
fuzz::TFuzzCase CaseFromFailureObject(const nlohmann::ordered_json& failure);

}  // namespace quarvel::cli
