// Bytes written as text in the files and messages of this program: as
// hexadecimal digits, and as the Latin-1 characters of their codes in UTF-8,
// so that any byte survives in a JSON string.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {

enum class THexLetters { Lower, Upper };

// Two hexadecimal digits a byte, first byte first ("0a1f").
std::string HexBytes(std::string_view bytes, THexLetters letters = THexLetters::Lower);

// The bytes that hexadecimal digits, two a byte, stand for ("0a1f"; either
// case); nullopt when Digits is not such a text.
std::optional<std::string> BytesOfHex(std::string_view digits);

// Each byte as the character of that code (Latin-1), in UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace quarvel::platform
