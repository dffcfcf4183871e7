/*
 * Packs fuzz cases into a byte slot and reads them back as views into the same bytes. The writer
 * lays down a fixed-size record followed by the case's strings, and the reader walks the same
 * layout, checking ranges and remaining bytes as it goes. Nothing marks where a case starts: its
 * position follows from the sizes before it, so cases come back in the order they were added.
 */
#include "external/CaseSlots.h"

#include <cstring>
#include <stdexcept>

#include "fuzz/PlainCopy.h"

namespace quarvel::external {
namespace {

// Each record starts on a 16-byte boundary, and the case's plain copy
// (PlainCopy.h) follows it.
constexpr std::size_t ALIGN = 16;

struct TStringRecord {
  uint32_t length;  // the characters in the copy, whatever the length field says
  int32_t refCount;
  uint8_t edge, residue, terminator, form;
};

struct TCaseRecord {
  int32_t Offset;
  uint32_t samePointer;
  TStringRecord pattern, text;
};

// Two string records of 12 bytes and 8 bytes in front make 32, which the rounding leaves at 32;
// another 4-byte field would take it to 48.
constexpr std::size_t RECORD_BYTES = (sizeof(TCaseRecord) + ALIGN - 1) / ALIGN * ALIGN;

TStringRecord RecordOf(const std::string& chars, const fuzz::TStringPlacement& placement) {
  return {static_cast<uint32_t>(chars.size()), placement.refCount, static_cast<uint8_t>(placement.edge),
          placement.residue, placement.terminator, static_cast<uint8_t>(placement.form)};
}

[[noreturn]] void Damaged() { throw std::runtime_error("a case in the memory shared with the parent is damaged"); }

// The ranges are checked on the raw bytes, before the casts to the enums and before the length is
// used to compute a size.
fuzz::TStringPlacement PlacementOf(const TStringRecord& record) {
  if (record.edge > static_cast<uint8_t>(fuzz::TEdge::TightBeforeGuard) || record.residue > 63 ||
      record.form > static_cast<uint8_t>(fuzz::TStringForm::ZeroLengthField) || record.length > fuzz::LONGEST_STRING)
    Damaged();
  fuzz::TStringPlacement placement;
  placement.edge = static_cast<fuzz::TEdge>(record.edge);
  placement.residue = record.residue;
  placement.terminator = record.terminator;
  placement.form = static_cast<fuzz::TStringForm>(record.form);
  placement.refCount = record.refCount;
  return placement;
}

}  // namespace

std::size_t LargestCaseBytes() { return RECORD_BYTES + fuzz::LargestPlainCopyBytes(); }

bool TSlotWriter::Add(const fuzz::TFuzzCase& c, fuzz::TPlacedCase& placed) {
  const std::size_t bytes = RECORD_BYTES + fuzz::PlainCopyBytes(c);
  // Compares with the space left, which cannot wrap because used_ stays within capacity_. With 100
  // bytes of which 60 are used, a case of 48 is refused before anything is written.
  if (bytes > capacity_ - used_) return false;
  const TCaseRecord record{c.Offset, c.samePointer, RecordOf(c.pattern, c.patternPlacement),
                           RecordOf(c.text, c.textPlacement)};
  std::memcpy(slot_ + used_, &record, sizeof record);
  placed = fuzz::WritePlainCopy(slot_ + used_ + RECORD_BYTES, c);
  used_ += bytes;
  return true;
}

fuzz::TCaseView TSlotReader::Next() {
  if (bytes_ - at_ < RECORD_BYTES) Damaged();
  TCaseRecord record;
  // Works on a copy, so the checks and the later use see the same values.
  std::memcpy(&record, slot_ + at_, sizeof record);
  at_ += RECORD_BYTES;
  fuzz::TCaseView view;
  view.Offset = record.Offset;
  view.samePointer = record.samePointer != 0;
  view.textPlacement = PlacementOf(record.text);
  view.patternPlacement = PlacementOf(record.pattern);
  if (record.samePointer > 1 || (view.samePointer && record.pattern.length != record.text.length)) Damaged();
  const auto take = [&](const TStringRecord& string) {
    const std::size_t bytes = fuzz::PlainStringBytes(string.length);
    if (bytes_ - at_ < bytes) Damaged();
    const std::string_view chars(slot_ + at_ + HEADER_SIZE, string.length);
    at_ += bytes;
    return chars;
  };
  // The text lies before the pattern. With samePointer only one string is stored, so at_ moves
  // past it once.
  view.text = take(record.text);
  view.pattern = view.samePointer ? view.text : take(record.pattern);
  return view;
}

}  // namespace quarvel::external
