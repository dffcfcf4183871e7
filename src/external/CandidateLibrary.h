// The --candidate argument: a shared library and the name of the function
// in it, written FILE.so[:SYMBOL].
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace quarvel::external {

inline constexpr std::string_view DEFAULT_SYMBOL = "PosEx";

class TLibraryImage;

struct TCandidateLibrary {
  TCandidateLibrary() = default;
  TCandidateLibrary(std::string givenPath, std::string givenSymbol)
      : path(std::move(givenPath)), symbol(std::move(givenSymbol)) {}

  std::string path;     // as given
  std::string symbol;   // DEFAULT_SYMBOL unless given
  // The program's copy of the file (LibraryImage.h), once read: what every
  // child loads instead of the path.
  std::shared_ptr<const TLibraryImage> image;
};

// Splits at the last ':' when what follows is a C identifier, so a path that
// holds a ':' of its own still works; the symbol is DEFAULT_SYMBOL otherwise.
TCandidateLibrary ParseCandidateArgument(std::string_view argument);

bool IsCIdentifier(std::string_view text);

}  // namespace quarvel::external
