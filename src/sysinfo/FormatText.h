// printf-style formatting into a std::string (the C library's formats, so
// "%.1f" follows the locale's decimal separator).
#pragma once

#include <string>

namespace quarvel {

[[gnu::format(printf, 1, 2)]] std::string FormatText(const char* format, ...);

}  // namespace quarvel
