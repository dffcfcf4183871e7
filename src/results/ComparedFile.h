// A bench document as compare reads it: per entry its figure (the median
// time per call of a repeated run with its interval, or a single run's
// total score), whether it failed or was skipped, and its code.
#pragma once

#include <string>
#include <string_view>

#include "stats/ResultComparison.h"

namespace quarvel::results {

// Raises TDocumentError naming the file, the entry and the field.
stats::TResultFile ComparedFile(const std::string& label, std::string_view text);

}  // namespace quarvel::results
