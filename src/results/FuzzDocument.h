// A fuzz run (kind "fuzz"): per entry its verdict, the cases checked and,
// for a failure, the shrunk case with its placement and seed, which
// fuzz --replay reads back as the same case. A failure object alone, taken
// out of such a document, is a saved case too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzCase.h"
#include "results/FieldTable.h"
#include "results/FrameKeys.h"

namespace quarvel::results {

struct TPlacementFields {
  std::string form;  // "counted", "null" or "zero_length_field"
  std::string edge;  // "inside", "after_guard", "before_guard" or "tight_before_guard"
  int64_t residue = 0, terminator = 0, refCount = 0;
};

struct TCasePlacement {
  bool samePointer = false;
  TPlacementFields pattern, text;
};

// What kind of generated case a failure was shrunk from.
struct TGeneratedFields {
  std::string kind, plantedAt, changedByte, textClass;
};

struct TFuzzFailureFields {
  std::string check, reason;
  int32_t offset = 0;
  int32_t expected = 0;
  std::optional<int32_t> returned;  // empty: the call faulted
  std::string pattern, patternHex, text, textHex;
  TCasePlacement placement;
  uint64_t seed = 0;
  uint64_t caseNumber = 0;
  std::size_t generatedPatternLength = 0, generatedTextLength = 0, shrinkAttempts = 0;
  std::optional<TGeneratedFields> generated;
};

struct TFuzzEntry {
  std::optional<std::size_t> index;
  std::string name;
  std::string alignmentDigit;
  std::string verdict;
  uint64_t cases = 0;
  double seconds = 0, casesPerSecond = 0;
  TKeyed<uint64_t> textClasses;  // the cases of each text length class, by its name
  TKeyed<uint64_t> caseKinds;    // the cases of each kind, by its name
  std::optional<TFuzzFailureFields> failure;
  std::optional<std::string> replayCommand;  // the run that finds the failure again
};

struct TFuzzContext {
  uint64_t seed = 0;
  unsigned jobs = 0;
};

template <>
struct TFieldsOf<TPlacementFields> {
  using T = TPlacementFields;
  static constexpr auto fields = std::tuple{
      Required("form", &T::form),           Required("edge", &T::edge),
      Required("residue", &T::residue),     Required("terminator", &T::terminator),
      Required("ref_count", &T::refCount),
  };
};

template <>
struct TFieldsOf<TCasePlacement> {
  using T = TCasePlacement;
  static constexpr auto fields = std::tuple{Required("same_pointer", &T::samePointer),
                                            Required("pattern", &T::pattern), Required("text", &T::text)};
};

template <>
struct TFieldsOf<TGeneratedFields> {
  using T = TGeneratedFields;
  static constexpr auto fields = std::tuple{Field("kind", &T::kind), Field("planted_at", &T::plantedAt),
                                            Field("changed_byte", &T::changedByte), Field("text_class", &T::textClass)};
};

template <>
struct TFieldsOf<TFuzzFailureFields> {
  using T = TFuzzFailureFields;
  static constexpr auto fields = std::tuple{
      Field("check", &T::check),
      Field("reason", &T::reason),
      Required("offset", &T::offset),
      Field("expected", &T::expected),
      Field("returned", &T::returned),
      Field("pattern", &T::pattern),
      Required("pattern_hex", &T::patternHex),
      Field("text", &T::text),
      Required("text_hex", &T::textHex),
      Required("placement", &T::placement),
      Field("seed", &T::seed),
      Field("case", &T::caseNumber),
      Field("generated_pattern_length", &T::generatedPatternLength),
      Field("generated_text_length", &T::generatedTextLength),
      Field("shrink_attempts", &T::shrinkAttempts),
      Field("generated", &T::generated),
  };
};

template <>
struct TFieldsOf<TFuzzEntry> {
  using T = TFuzzEntry;
  static constexpr auto fields = std::tuple{
      Field("index", &T::index),
      Required("name", &T::name),
      Field("alignment_digit", &T::alignmentDigit),
      Field("verdict", &T::verdict),
      Field("cases", &T::cases),
      Field("seconds", &T::seconds),
      Field("cases_per_second", &T::casesPerSecond),
      Field("text_classes", &T::textClasses),
      Field("case_kinds", &T::caseKinds),
      Field("failure", &T::failure),
      Field("replay_command", &T::replayCommand),
  };
};

template <>
struct TFieldsOf<TFuzzContext> {
  using T = TFuzzContext;
  static constexpr auto fields = std::tuple{Field("seed", &T::seed), Field("jobs", &T::jobs)};
};

// A case to run again and the entry it was found on (empty for a failure
// object alone).
struct TSavedCase {
  std::string name;
  fuzz::TFuzzCase fuzzCase;
  uint64_t seed = 0;
  uint64_t caseNumber = 0;
};

// The cases of a fuzz document (every entry's failure) or of one failure
// object alone. Raises TDocumentError naming the file and the field; a
// document that holds no failure is refused too.
std::vector<TSavedCase> ReadSavedCases(const std::string& file, std::string_view text);

}  // namespace quarvel::results
