// Bytes written as text in the files and messages of this program: as
// hexadecimal digits, and as the Latin-1 characters of their codes in UTF-8,
// so that any byte survives in a JSON string.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::platform {

enum class THexLetters { Lower, Upper };

// Two hexadecimal digits a byte, first byte first ("0a1f").
std::string HexBytes(std::string_view bytes, THexLetters letters = THexLetters::Lower);

// Each byte as the character of that code (Latin-1), in UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace quarvel::platform
