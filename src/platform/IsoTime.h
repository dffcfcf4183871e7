// The current local date and time in ISO 8601, for machine-readable results.
#pragma once

#include <string>

namespace quarvel::platform {

// For instance "2026-12-21T14:20:05+01:00".
std::string LocalDateTimeIso8601();

}  // namespace quarvel::platform
