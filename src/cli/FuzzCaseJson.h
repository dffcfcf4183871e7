// A fuzz failure as the fields of the results' failure object, which
// fuzz --replay reads back as the same case: the shape of a validation
// failure (reason, offset, expected, returned, the strings as text and in
// hexadecimal) with the placement, the seed and the number of the
// generated case.
#pragma once

#include <cstdint>

#include "fuzz/FuzzRun.h"
#include "results/FuzzDocument.h"

namespace quarvel::cli {

results::TFuzzFailureFields FuzzFailureFields(const fuzz::TFuzzFailure& failure, uint64_t seed);

// The cases of each text length class, by the class's name ("1025-2048").
results::TKeyed<uint64_t> TextClassCounts(const fuzz::TClassCounts& counts);
// The cases of each kind, by the kind's name ("near_miss").
results::TKeyed<uint64_t> CaseKindCounts(const fuzz::TKindCounts& counts);

}  // namespace quarvel::cli
