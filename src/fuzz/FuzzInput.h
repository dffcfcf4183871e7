// The bytes a coverage-guided fuzzer hands its target, read as a case: a
// twelve-byte head (the placements, the terminators, the forms, the
// reference counts, the pattern's length and the Offset), then the
// pattern's characters and the text's. Every string of bytes is a case, so
// a fuzzer's mutations all reach the candidate, and a file the fuzzer
// saved is found again as the same case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCase.h"

namespace quarvel::fuzz {

inline constexpr std::size_t FUZZ_INPUT_HEAD = 12;

// Bytes past the head are cut at LONGEST_STRING for each string.
TFuzzCase DecodeFuzzInput(std::string_view bytes);

}  // namespace quarvel::fuzz
