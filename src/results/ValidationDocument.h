// A validation result (kind "validation"): per entry its verdict and, for a
// failure, the first failing input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "results/FieldTable.h"
#include "results/FrameKeys.h"
#include "results/MachineContext.h"

namespace quarvel::results {

struct TValidationFailure {
  int test = 0;
  std::string reason;
  int32_t offset = 0;
  std::optional<int32_t> expected, returned;
  // The bytes of SubStr and S, each byte as the character of that code and
  // in hexadecimal.
  std::string pattern, patternHex, text, textHex;
  std::string message;
};

struct TValidationEntry {
  std::optional<std::size_t> index;  // empty: a loaded candidate
  std::string name;
  std::string alignmentDigit;  // one hexadecimal digit
  std::string verdict;  // "Passed", "Failed" or "skipped: <reason>"
  std::optional<TValidationFailure> failure;
  std::string reportLine;
};

struct TValidationDocument {
  TMachineContext context;
  std::vector<TValidationEntry> entries;
};

template <>
struct TFieldsOf<TValidationFailure> {
  using T = TValidationFailure;
  static constexpr auto fields = std::tuple{
      Field("test", &T::test),         Field("reason", &T::reason),         Field("offset", &T::offset),
      Field("expected", &T::expected), Field("returned", &T::returned),     Field("pattern", &T::pattern),
      Field("pattern_hex", &T::patternHex), Field("text", &T::text),        Field("text_hex", &T::textHex),
      Field("message", &T::message),
  };
};

template <>
struct TFieldsOf<TValidationEntry> {
  using T = TValidationEntry;
  static constexpr auto fields = std::tuple{
      Field("index", &T::index),           Required("name", &T::name),   Field("alignment_digit", &T::alignmentDigit),
      Required("verdict", &T::verdict),    Field("failure", &T::failure), Field("report_line", &T::reportLine),
  };
};

template <>
struct TFieldsOf<TValidationDocument> {
  using T = TValidationDocument;
  static constexpr auto fields = std::tuple{Required(CONTEXT_KEY, &T::context), Required(ENTRIES_KEY, &T::entries)};
};

}  // namespace quarvel::results
