// SHA-256 of a byte string, written as 64 lower-case hexadecimal digits: the
// identity of an imported block, so that importing it again adds nothing.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::store {

std::string Sha256Hex(std::string_view bytes);

}  // namespace quarvel::store
