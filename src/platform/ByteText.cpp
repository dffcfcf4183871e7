#include "platform/ByteText.h"

namespace quarvel::platform {

std::string HexBytes(std::string_view bytes, THexLetters letters) {
  const char* digits = letters == THexLetters::Lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    hex += digits[code >> 4];
    hex += digits[code & 15];
  }
  return hex;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
}

}  // namespace quarvel::platform
