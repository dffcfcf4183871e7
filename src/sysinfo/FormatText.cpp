/*
 * Formats in two passes, one to measure the text and one to write it; a formatting error or an
 * empty result gives an empty string.
 */
#include "sysinfo/FormatText.h"

#include <cstdarg>
#include <cstdio>

namespace quarvel {

std::string FormatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list measuring;
  // Measuring uses up its argument list, so it gets a copy.
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  va_end(arguments);
  return text;
}

}  // namespace quarvel
