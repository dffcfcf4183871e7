// Texts every subcommand writes the same way: the program's name in its
// messages, and numbers with a fixed count of decimals.
#pragma once

#include <string>

#include "sysinfo/TextFormat.h"

namespace quarvel::cli {

inline constexpr const char* PROGRAM_NAME = "quarvel-cli";

inline std::string Fixed(double value, int decimals) { return FormatText("%.*f", decimals, value); }

}  // namespace quarvel::cli
