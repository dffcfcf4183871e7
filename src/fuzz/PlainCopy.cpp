/*
 * Lays a case's strings out back to back in a buffer the caller has sized beforehand. Sizes are
 * rounded up to whole blocks, so an aligned buffer gives the pattern an aligned start as well.
 */
#include "fuzz/PlainCopy.h"

#include <cstring>

namespace quarvel::fuzz {
namespace {

constexpr std::size_t TERMINATOR_BLOCK = 16;

CountedString WriteString(char* at, const std::string& chars, const TStringPlacement& placement) {
  // Only the length field becomes 0; the characters are still written and still take up room.
  const int32_t length = placement.form == TStringForm::ZeroLengthField ? 0 : static_cast<int32_t>(chars.size());
  std::memcpy(at, &placement.refCount, sizeof placement.refCount);
  std::memcpy(at + sizeof placement.refCount, &length, sizeof length);
  std::memcpy(at + HEADER_SIZE, chars.data(), chars.size());
  std::memset(at + HEADER_SIZE + chars.size(), placement.terminator, TERMINATOR_BLOCK);
  // A null string's bytes are written all the same; only its handle is null.
  return placement.form == TStringForm::Null ? nullptr : at + HEADER_SIZE;
}

}  // namespace

// Length 5 needs 8 + 5 + 16 = 29 bytes, rounded up to 32.
std::size_t PlainStringBytes(std::size_t length) { return (HEADER_SIZE + length + TERMINATOR_BLOCK + TERMINATOR_BLOCK - 1) / TERMINATOR_BLOCK * TERMINATOR_BLOCK; }

std::size_t PlainCopyBytes(const TFuzzCase& c) {
  return PlainStringBytes(c.text.size()) + (c.samePointer ? 0 : PlainStringBytes(c.pattern.size()));
}

std::size_t LargestPlainCopyBytes() { return 2 * PlainStringBytes(LONGEST_STRING); }

TPlacedCase WritePlainCopy(char* at, const TFuzzCase& c) {
  TPlacedCase placed;
  placed.S = WriteString(at, c.text, c.textPlacement);
  placed.SubStr =
      c.samePointer ? placed.S : WriteString(at + PlainStringBytes(c.text.size()), c.pattern, c.patternPlacement);
  return placed;
}

}  // namespace quarvel::fuzz
