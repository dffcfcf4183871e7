/*
 * Flattens fuzz failures and case counts into the plain structs the results are written from,
 * turning enums and class indices into their names. The initializers go by position, so their
 * order has to follow the order of the fields in the results' structs.
 */
#include "cli/FuzzCaseJson.h"

#include "platform/ByteText.h"

namespace quarvel::cli {
namespace {

results::TPlacementFields PlacementFields(const fuzz::TStringPlacement& placement) {
  return {fuzz::FormName(placement.form), fuzz::EdgeName(placement.edge), placement.residue, placement.terminator,
          placement.refCount};
}

// What kind of generated case a failure was shrunk from: its kind, where
// its pattern was planted, which byte a near-miss changed, its text class.
results::TGeneratedFields GeneratedFields(const fuzz::TCaseLabel& label) {
  return {fuzz::CaseKindName(label.kind), fuzz::PlantPlaceName(label.place), fuzz::PlantPlaceName(label.changed),
          fuzz::ClassName(fuzz::TextClasses()[label.textClass])};
}

}  // namespace

// Each string is given twice: as UTF-8 for reading, and as hexadecimal for its exact bytes. A byte
// 0xE9, for instance, takes two bytes in the UTF-8 text but stays one pair of hex digits. A
// failure without a label gets no generated fields.
results::TFuzzFailureFields FuzzFailureFields(const fuzz::TFuzzFailure& failure, uint64_t seed) {
  const fuzz::TFuzzCase& c = failure.fuzzCase;
  return {fuzz::CheckKindName(failure.failure.kind),
          failure.failure.reason,
          c.Offset,
          failure.failure.expected,
          failure.failure.returned,
          platform::Latin1ToUtf8(c.pattern),
          platform::HexBytes(c.pattern),
          platform::Latin1ToUtf8(c.text),
          platform::HexBytes(c.text),
          {c.samePointer, PlacementFields(c.patternPlacement), PlacementFields(c.textPlacement)},
          seed,
          failure.caseNumber,
          failure.generatedPatternLength,
          failure.generatedTextLength,
          failure.shrinkAttempts,
          failure.label ? std::optional(GeneratedFields(*failure.label)) : std::nullopt};
}

results::TKeyed<uint64_t> TextClassCounts(const fuzz::TClassCounts& counts) {
  results::TKeyed<uint64_t> keyed;
  // counts is indexed like TextClasses(), so the place gives the name; classes with a count of 0
  // are listed too.
  for (std::size_t i = 0; i < counts.size(); ++i) keyed.items.emplace_back(fuzz::ClassName(fuzz::TextClasses()[i]), counts[i]);
  return keyed;
}

results::TKeyed<uint64_t> CaseKindCounts(const fuzz::TKindCounts& counts) {
  results::TKeyed<uint64_t> keyed;
  for (std::size_t i = 0; i < counts.size(); ++i) keyed.items.emplace_back(fuzz::CaseKinds()[i].name, counts[i]);
  return keyed;
}

}  // namespace quarvel::cli
