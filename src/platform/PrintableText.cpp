/*
 * Builds the text byte by byte, so limit counts input bytes, not output characters: an escaped
 * byte adds four characters.
 */
#include "platform/PrintableText.h"

namespace quarvel::platform {

std::string PrintableText(std::string_view bytes, std::size_t limit) {
  constexpr char DIGITS[] = "0123456789abcdef";
  std::string shown;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    // A plain char may be negative; as unsigned, 0xE9 gives the digit indexes 14 and 9.
    const auto code = static_cast<unsigned char>(bytes[i]);
    if (code >= 0x20 && code < 0x7F) {
      shown += static_cast<char>(code);
    } else {
      shown += "\\x";
      shown += DIGITS[code >> 4];
      shown += DIGITS[code & 15];
    }
  }
  if (bytes.size() > limit) shown += "...";
  return shown;
}

}  // namespace quarvel::platform
