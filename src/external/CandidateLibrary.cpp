/*
 * Splits a candidate argument into path and symbol, accepting a symbol only if it is an ASCII C
 * identifier.
 */
#include "external/CandidateLibrary.h"

namespace quarvel::external {
namespace {

bool IsIdentifierStart(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

bool IsCIdentifier(std::string_view text) {
  if (text.empty() || !IsIdentifierStart(text.front())) return false;
  for (char c : text)
    if (!IsIdentifierChar(c)) return false;
  return true;
}

TCandidateLibrary ParseCandidateArgument(std::string_view argument) {
  const std::size_t colon = argument.rfind(':');
  // "a.so:Find" splits; "x:y/a.so" stays whole, as "y/a.so" is no identifier, and so does ":Find",
  // whose path would be empty.
  if (colon != std::string_view::npos && colon > 0 && IsCIdentifier(argument.substr(colon + 1)))
    return {std::string(argument.substr(0, colon)), std::string(argument.substr(colon + 1))};
  return {std::string(argument), std::string(DEFAULT_SYMBOL)};
}

}  // namespace quarvel::external
