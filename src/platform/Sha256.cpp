/*
 * Hashes the bytes in a single EVP_Digest call and turns the digest into text with HexBytes.
 */
#include "platform/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "platform/ByteText.h"

namespace quarvel::platform {

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("The SHA-256 hash could not be computed");
  // Only the size bytes written, 32 for SHA-256, are converted; the buffer is larger.
  return HexBytes(std::string_view(reinterpret_cast<const char*>(digest), size));
}

}  // namespace quarvel::platform
