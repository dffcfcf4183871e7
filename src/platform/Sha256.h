// The SHA-256 hash of a byte string (OpenSSL's), as 64 lower-case
// hexadecimal digits: the identity of a loaded candidate's library and of
// an imported result block.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::platform {

// Raises std::runtime_error when the hash cannot be computed.
std::string Sha256Hex(std::string_view bytes);

}  // namespace quarvel::platform
