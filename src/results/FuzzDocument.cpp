/*
 * Turns a fuzz document, or a failure object on its own, back into cases that can be run again.
 * ReadSavedCases parses the text once and picks the path by whether the JSON has a frame. Both
 * paths end in SavedCase, which decodes the hexadecimal bytes and checks ranges and placement
 * words. The TPlace handed down gains a member name at each level, so a message points at the
 * exact field.
 */
#include "results/FuzzDocument.h"

#include <climits>

#include "fuzz/CaseArena.h"
#include "platform/ByteText.h"
#include "results/ResultDocument.h"

namespace quarvel::results {
namespace {

const TReader REPLAY{"fuzz --replay", "fuzz results or one saved case", {TDocumentKind::Fuzz}};

// Compares while the value still has 64 bits, before the caller narrows it: a terminator of 256
// cast to uint8_t first would become 0 and pass.
int64_t InRange(int64_t value, int64_t low, int64_t high, const TPlace& place) {
  if (value < low || value > high)
    place.Wrong("is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

std::string BytesFromHex(const std::string& digits, const TPlace& place) {
  const std::optional<std::string> bytes = platform::BytesOfHex(digits);
  if (!bytes) place.Wrong("is not hexadecimal, two digits a byte");
  // Reached only with decoded bytes, so Wrong must not return. The limit counts bytes, not digits:
  // the text may have twice as many digits.
  if (bytes->size() > fuzz::LONGEST_STRING)
    place.Wrong("is longer than " + std::to_string(fuzz::LONGEST_STRING) + " bytes");
  return *bytes;
}

fuzz::TStringPlacement PlacementOf(const TPlacementFields& fields, const TPlace& place) {
  fuzz::TStringPlacement placement;
  if (!fuzz::ParseForm(fields.form, placement.form))
    place.In("form").Wrong("is not counted, null or zero_length_field");
  if (!fuzz::ParseEdge(fields.edge, placement.edge))
    place.In("edge").Wrong("is not inside, after_guard, before_guard or tight_before_guard");
  placement.residue = static_cast<uint8_t>(InRange(fields.residue, 0, 63, place.In("residue")));
  placement.terminator = static_cast<uint8_t>(InRange(fields.terminator, 0, 255, place.In("terminator")));
  placement.refCount = static_cast<int32_t>(InRange(fields.refCount, INT32_MIN, INT32_MAX, place.In("ref_count")));
  return placement;
}

TSavedCase SavedCase(const TFuzzFailureFields& failure, const std::string& name, const TPlace& place) {
  TSavedCase saved{name, {}, failure.seed, failure.caseNumber};
  fuzz::TFuzzCase& c = saved.fuzzCase;
  c.pattern = BytesFromHex(failure.patternHex, place.In("pattern_hex"));
  c.text = BytesFromHex(failure.textHex, place.In("text_hex"));
  c.Offset = failure.offset;
  const TPlace placement = place.In("placement");
  c.samePointer = failure.placement.samePointer;
  c.patternPlacement = PlacementOf(failure.placement.pattern, placement.In("pattern"));
  c.textPlacement = PlacementOf(failure.placement.text, placement.In("text"));
  // One pointer can only stand for equal bytes, so this waits until both strings are decoded.
  if (c.samePointer && c.pattern != c.text) placement.Wrong("has \"same_pointer\" but a pattern other than its text");
  return saved;
}

}  // namespace

std::vector<TSavedCase> ReadSavedCases(const std::string& file, std::string_view text) {
  TReadJson json = ParseJson(file, text);
  // A failure object alone has no frame; anything else is read as a document.
  if (json.is_object() && !IsFramed(json)) {
    const TPlace place{&file, "the saved case"};
    return {SavedCase(ReadAs<TFuzzFailureFields>(json, place), "", place)};
  }
  // Arrays and plain values come here too, and CheckDocument refuses them for having no
  // format_version.
  const TDocument read = CheckDocument(file, std::move(json), REPLAY);
  const std::vector<TFuzzEntry> entries = ReadEntries<TFuzzEntry>(read);
  std::vector<TSavedCase> cases;
  // ReadEntries keeps one element per entry in file order, so i also finds the raw JSON of the
  // entry; messages count from 1.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].failure)
      cases.push_back(SavedCase(*entries[i].failure, entries[i].name,
                                EntryPlace(read, i + 1, read.Member(ENTRIES_KEY)[i]).In("failure")));
  if (cases.empty()) throw TDocumentError(file + " holds no failing case to replay");
  return cases;
}

}  // namespace quarvel::results
