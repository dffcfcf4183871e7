// A case's strings written one after the other in plain memory, each in the
// counted form (the eight-byte header, the characters, the terminator
// position and the rest of its 16-byte block): where the reference is
// asked. Its answer does not depend on where the strings lie, and the
// library routines it calls (memcmp) take slow paths on strings that end
// just before a page boundary, as the arena places them on purpose.
#pragma once

#include <cstddef>

#include "fuzz/CaseArena.h"
#include "fuzz/FuzzCase.h"

namespace quarvel::fuzz {

// The bytes one string of length characters takes, a multiple of 16; the
// bytes WritePlainCopy takes for c, and for the largest case.
std::size_t PlainStringBytes(std::size_t length);
std::size_t PlainCopyBytes(const TFuzzCase& c);
std::size_t LargestPlainCopyBytes();

// Writes c's strings at at (16-byte aligned, PlainCopyBytes(c) bytes), the
// text first, and returns the handles the case hands over: null for a null
// string, the text's for the pattern when both are one pointer. The
// characters of each lie HEADER_SIZE bytes into its string.
TPlacedCase WritePlainCopy(char* at, const TFuzzCase& c);

}  // namespace quarvel::fuzz
