/*
 * Converts bytes to hexadecimal digits and back, and to UTF-8, one byte at a time and with no
 * shared state; BytesOfHex reads what HexBytes writes in either letter case.
 */
#include "platform/ByteText.h"

namespace quarvel::platform {

std::string HexBytes(std::string_view bytes, THexLetters letters) {
  const char* digits = letters == THexLetters::Lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const char c : bytes) {
    // Unsigned first: where char is signed, a byte from 0x80 up would give a negative index.
    const auto code = static_cast<unsigned char>(c);
    hex += digits[code >> 4];
    hex += digits[code & 15];
  }
  return hex;
}

std::optional<std::string> BytesOfHex(std::string_view digits) {
  const auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Empty input passes this test and gives an empty string, not nullopt.
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = nibble(digits[i]), low = nibble(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      text += c;
    } else {
      // Codes 0x80 to 0xFF take two bytes: 0xE9 becomes 0xC3 0xA9.
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
}

}  // namespace quarvel::platform
