// Reads the symbol table of the running test program, so a test can learn
// the size the assembler or compiler gave to a function symbol.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quarvel::testing {

// Size of the named function symbol in /proc/self/exe, if it is there.
std::optional<std::size_t> FunctionSymbolSize(std::string_view name);

}  // namespace quarvel::testing
