// The --candidate argument: a shared library and the name of the function
// in it, written FILE.so[:SYMBOL].
#pragma once

#include <string>
#include <string_view>

namespace quarvel::external {

inline constexpr std::string_view DEFAULT_SYMBOL = "PosEx";

struct TCandidateLibrary {
  std::string path;     // as given
  std::string symbol;   // DEFAULT_SYMBOL unless given
};

// Splits at the last ':' when what follows is a C identifier, so a path that
// holds a ':' of its own still works; the symbol is DEFAULT_SYMBOL otherwise.
TCandidateLibrary ParseCandidateArgument(std::string_view argument);

bool IsCIdentifier(std::string_view text);

}  // namespace quarvel::external
