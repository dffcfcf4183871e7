#include "cli/FuzzCaseJson.h"

#include "cli/OutputFormat.h"

namespace quarvel::cli {
namespace {

results::TPlacementFields PlacementFields(const fuzz::TStringPlacement& placement) {
  return {fuzz::FormName(placement.form), fuzz::EdgeName(placement.edge), placement.residue, placement.terminator,
          placement.refCount};
}

}  // namespace

results::TFuzzFailureFields FuzzFailureFields(const fuzz::TFuzzFailure& failure, uint64_t seed) {
  const fuzz::TFuzzCase& c = failure.fuzzCase;
  return {fuzz::CheckKindName(failure.failure.kind),
          failure.failure.reason,
          c.Offset,
          failure.failure.expected,
          failure.failure.returned,
          Latin1ToUtf8(c.pattern),
          HexBytes(c.pattern),
          Latin1ToUtf8(c.text),
          HexBytes(c.text),
          {c.samePointer, PlacementFields(c.patternPlacement), PlacementFields(c.textPlacement)},
          seed,
          failure.caseNumber,
          failure.generatedPatternLength,
          failure.generatedTextLength,
          failure.shrinkAttempts};
}

}  // namespace quarvel::cli
