// The kinds of generated case as a table: one row each in CaseKinds.def,
// one function each in kinds/. A case's label holds its kind's row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quarvel::fuzz {

struct TCaseDraft;

enum class TPatternSource : uint8_t {
  FromText,  // copied from the text, which an empty text cannot give
  Own,       // made by the kind, whatever the text
};

struct TCaseKind {
  const char* name;  // as files and reports write it
  uint32_t weight;   // how often it comes up, against the sum of the weights
  TPatternSource pattern;
  void (*make)(TCaseDraft& draft);
};

inline constexpr std::size_t CASE_KIND_COUNT = 0
#define QUARVEL_CASE_KIND(name, weight, pattern, make) +1
#include "fuzz/CaseKinds.def"
#undef QUARVEL_CASE_KIND
    ;

const std::array<TCaseKind, CASE_KIND_COUNT>& CaseKinds();

// How many cases of a run were of each kind.
using TKindCounts = std::array<uint64_t, CASE_KIND_COUNT>;

}  // namespace quarvel::fuzz
