/*
 * Maps forms and edges to their names and back by a linear search of one table for each enum, so
 * both directions read the same pairs. NameOf and ValueOf hold the search, and the four public
 * functions only choose the table.
 */
#include "fuzz/FuzzCase.h"

#include <array>
#include <utility>

namespace quarvel::fuzz {
namespace {

constexpr std::array<std::pair<TStringForm, const char*>, 3> FORM_NAMES{{
    {TStringForm::Counted, "counted"},
    {TStringForm::Null, "null"},
    {TStringForm::ZeroLengthField, "zero_length_field"},
}};

constexpr std::array<std::pair<TEdge, const char*>, 4> EDGE_NAMES{{
    {TEdge::Inside, "inside"},
    {TEdge::AfterGuard, "after_guard"},
    {TEdge::BeforeGuard, "before_guard"},
    {TEdge::TightBeforeGuard, "tight_before_guard"},
}};

template <class T, std::size_t N>
const char* NameOf(const std::array<std::pair<T, const char*>, N>& names, T value) {
  for (const auto& [known, name] : names)
    if (known == value) return name;
  // A value outside the table gives an empty string, not null, so the result can always be read as
  // a string.
  return "";
}

template <class T, std::size_t N>
bool ValueOf(const std::array<std::pair<T, const char*>, N>& names, const std::string& name, T& value) {
  for (const auto& [known, knownName] : names)
    if (name == knownName) {
      // Written only on a match: after false the caller's value is as it was. Names must match
      // exactly, case included.
      value = known;
      return true;
    }
  return false;
}

}  // namespace

const char* FormName(TStringForm form) { return NameOf(FORM_NAMES, form); }
const char* EdgeName(TEdge edge) { return NameOf(EDGE_NAMES, edge); }
bool ParseForm(const std::string& name, TStringForm& form) { return ValueOf(FORM_NAMES, name, form); }
bool ParseEdge(const std::string& name, TEdge& edge) { return ValueOf(EDGE_NAMES, name, edge); }

}  // namespace quarvel::fuzz
