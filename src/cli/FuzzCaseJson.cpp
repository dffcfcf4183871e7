#include "cli/FuzzCaseJson.h"

#include <climits>
#include <string>

#include "cli/CliErrors.h"
#include "cli/OutputFormat.h"
#include "platform/ByteText.h"

namespace quarvel::cli {
namespace {

using nlohmann::ordered_json;
using fuzz::TStringPlacement;

ordered_json PlacementObject(const TStringPlacement& placement) {
  ordered_json object;
  object["form"] = fuzz::FormName(placement.form);
  object["edge"] = fuzz::EdgeName(placement.edge);
  object["residue"] = placement.residue;
  object["terminator"] = placement.terminator;
  object["ref_count"] = placement.refCount;
  return object;
}

const ordered_json& Field(const ordered_json& object, const char* name, const std::string& where) {
  if (!object.is_object() || !object.contains(name)) throw UsageError("the saved case has no \"" + where + name + "\"");
  return object.at(name);
}

int64_t WholeNumber(const ordered_json& value, const std::string& name, int64_t low, int64_t high) {
  if (!value.is_number_integer() || value.get<int64_t>() < low || value.get<int64_t>() > high)
    throw UsageError("the saved case's \"" + name + "\" is not a whole number from " + std::to_string(low) +
                     " to " + std::to_string(high));
  return value.get<int64_t>();
}

std::string BytesFromHex(const ordered_json& value, const std::string& name) {
  const std::string digits = value.is_string() ? value.get<std::string>() : std::string("?");
  const auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  bool good = digits.size() % 2 == 0;
  for (std::size_t i = 0; good && i < digits.size(); i += 2) {
    const int high = nibble(digits[i]), low = nibble(digits[i + 1]);
    good = high >= 0 && low >= 0;
    bytes += static_cast<char>(high * 16 + low);
  }
  if (!good) throw UsageError("the saved case's \"" + name + "\" is not hexadecimal, two digits a byte");
  if (bytes.size() > fuzz::LONGEST_STRING)
    throw UsageError("the saved case's \"" + name + "\" is longer than " + std::to_string(fuzz::LONGEST_STRING) +
                     " bytes");
  return bytes;
}

TStringPlacement PlacementFrom(const ordered_json& object, const std::string& where) {
  TStringPlacement placement;
  const ordered_json& form = Field(object, "form", where);
  if (!form.is_string() || !fuzz::ParseForm(form.get<std::string>(), placement.form))
    throw UsageError("the saved case's \"" + where + "form\" is not counted, null or zero_length_field");
  const ordered_json& edge = Field(object, "edge", where);
  if (!edge.is_string() || !fuzz::ParseEdge(edge.get<std::string>(), placement.edge))
    throw UsageError("the saved case's \"" + where +
                     "edge\" is not inside, after_guard, before_guard or tight_before_guard");
  placement.residue = static_cast<uint8_t>(WholeNumber(Field(object, "residue", where), where + "residue", 0, 63));
  placement.terminator =
      static_cast<uint8_t>(WholeNumber(Field(object, "terminator", where), where + "terminator", 0, 255));
  placement.refCount =
      static_cast<int32_t>(WholeNumber(Field(object, "ref_count", where), where + "ref_count", INT32_MIN, INT32_MAX));
  return placement;
}

}  // namespace

ordered_json FuzzFailureObject(const fuzz::TFuzzFailure& failure, uint64_t seed) {
  const fuzz::TFuzzCase& c = failure.fuzzCase;
  ordered_json object;
  object["check"] = fuzz::CheckKindName(failure.failure.kind);
  object["reason"] = failure.failure.reason;
  object["offset"] = c.Offset;
  object["expected"] = failure.failure.expected;
  object["returned"] = failure.failure.returned ? ordered_json(*failure.failure.returned) : ordered_json(nullptr);
  object["pattern"] = platform::Latin1ToUtf8(c.pattern);
  object["pattern_hex"] = platform::HexBytes(c.pattern);
  object["text"] = platform::Latin1ToUtf8(c.text);
  object["text_hex"] = platform::HexBytes(c.text);
  ordered_json placement;
  placement["same_pointer"] = c.samePointer;
  placement["pattern"] = PlacementObject(c.patternPlacement);
  placement["text"] = PlacementObject(c.textPlacement);
  object["placement"] = std::move(placement);
  object["seed"] = seed;
  object["case"] = failure.caseNumber;
  object["generated_pattern_length"] = failure.generatedPatternLength;
  object["generated_text_length"] = failure.generatedTextLength;
  object["shrink_attempts"] = failure.shrinkAttempts;
  object["generated"] = failure.label ? GeneratedObject(*failure.label) : ordered_json(nullptr);
  return object;
}

ordered_json GeneratedObject(const fuzz::TCaseLabel& label) {
  ordered_json object;
  object["kind"] = fuzz::CaseKindName(label.kind);
  object["planted_at"] = fuzz::PlantPlaceName(label.place);
  object["changed_byte"] = fuzz::PlantPlaceName(label.changed);
  object["text_class"] = fuzz::ClassName(fuzz::TextClasses()[label.textClass]);
  return object;
}

ordered_json TextClassCounts(const fuzz::TClassCounts& counts) {
  ordered_json object = ordered_json::object();
  for (std::size_t i = 0; i < counts.size(); ++i) object[fuzz::ClassName(fuzz::TextClasses()[i])] = counts[i];
  return object;
}

fuzz::TFuzzCase CaseFromFailureObject(const ordered_json& failure) {
  fuzz::TFuzzCase c;
  c.pattern = BytesFromHex(Field(failure, "pattern_hex", ""), "pattern_hex");
  c.text = BytesFromHex(Field(failure, "text_hex", ""), "text_hex");
  c.Offset = static_cast<int32_t>(WholeNumber(Field(failure, "offset", ""), "offset", INT32_MIN, INT32_MAX));
  const ordered_json& placement = Field(failure, "placement", "");
  const ordered_json& same = Field(placement, "same_pointer", "placement/");
  if (!same.is_boolean()) throw UsageError("the saved case's \"placement/same_pointer\" is not true or false");
  c.samePointer = same.get<bool>();
  c.patternPlacement = PlacementFrom(Field(placement, "pattern", "placement/"), "placement/pattern/");
  c.textPlacement = PlacementFrom(Field(placement, "text", "placement/"), "placement/text/");
  if (c.samePointer && c.pattern != c.text)
    throw UsageError("the saved case has \"same_pointer\" but a pattern other than its text");
  return c;
}

}  // namespace quarvel::cli
