#include "fuzz/FuzzInput.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "fuzz/CaseArena.h"

namespace quarvel::fuzz {
namespace {

// Head: 0 the edges (bits 0-1 the pattern's, 2-3 the text's), one pointer
// for both (bit 4) and how the Offset is read (bits 5-6); 1 and 2 the
// pattern's and the text's residue (bits 0-5) and form (bits 6-7); 3 and 4
// their terminators; 5 their reference counts (bit 0 the pattern's, bit 1
// the text's: a constant or 1); 6-7 the pattern's length; 8-11 the Offset.
constexpr std::size_t EDGES = 0, PATTERN_PLACE = 1, TEXT_PLACE = 2, PATTERN_TERMINATOR = 3, TEXT_TERMINATOR = 4,
                      REF_COUNTS = 5, PATTERN_LENGTH = 6, OFFSET = 8;

TStringPlacement Placement(const unsigned char* head, std::size_t place, std::size_t terminator, unsigned edgeBits,
                           unsigned refCountBit) {
  TStringPlacement placement;
  placement.edge = static_cast<TEdge>(edgeBits & 3);
  placement.residue = static_cast<uint8_t>(head[place] & 63);
  const unsigned form = head[place] >> 6;
  placement.form = form == 1 ? TStringForm::Null : form == 2 ? TStringForm::ZeroLengthField : TStringForm::Counted;
  placement.terminator = head[terminator];
  placement.refCount = (head[REF_COUNTS] >> refCountBit & 1) != 0 ? 1 : -1;
  return placement;
}

}  // namespace

TFuzzCase DecodeFuzzInput(std::string_view bytes) {
  unsigned char head[FUZZ_INPUT_HEAD] = {};
  std::memcpy(head, bytes.data(), std::min(bytes.size(), FUZZ_INPUT_HEAD));
  const std::string_view rest = bytes.size() > FUZZ_INPUT_HEAD ? bytes.substr(FUZZ_INPUT_HEAD) : std::string_view();
  TFuzzCase c;
  const std::size_t asked = head[PATTERN_LENGTH] | std::size_t{head[PATTERN_LENGTH + 1]} << 8;
  const std::size_t n = std::min({asked, rest.size(), LONGEST_STRING});
  c.pattern.assign(rest.substr(0, n));
  c.text.assign(rest.substr(n, LONGEST_STRING));
  c.samePointer = (head[EDGES] >> 4 & 1) != 0;
  if (c.samePointer) c.pattern = c.text;
  c.patternPlacement = Placement(head, PATTERN_PLACE, PATTERN_TERMINATOR, head[EDGES], 0);
  c.textPlacement = Placement(head, TEXT_PLACE, TEXT_TERMINATOR, head[EDGES] >> 2, 1);
  if (c.samePointer) c.patternPlacement = c.textPlacement;
  uint32_t raw;
  std::memcpy(&raw, head + OFFSET, sizeof raw);
  const int64_t m = static_cast<int64_t>(c.text.size()), length = m + static_cast<int64_t>(c.pattern.size());
  switch (head[EDGES] >> 5 & 3) {
    case 0: c.Offset = static_cast<int32_t>(1 + raw % static_cast<uint64_t>(m + 2)); break;
    case 1: c.Offset = static_cast<int32_t>(INT32_MAX - raw % static_cast<uint64_t>(length + 8)); break;
    default: c.Offset = static_cast<int32_t>(raw); break;
  }
  return c;
}

}  // namespace quarvel::fuzz
