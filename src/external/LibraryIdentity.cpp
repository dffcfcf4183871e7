#include "external/LibraryIdentity.h"

#include <openssl/evp.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <utility>


namespace quarvel::external {

TLibraryIdentity IdentifyLibrary(const std::string& path, std::string sha256) {
  TLibraryIdentity identity;
  identity.sha256 = std::move(sha256);
  char resolved[PATH_MAX];
  identity.path = realpath(path.c_str(), resolved) ? std::string(resolved) : path;
  return identity;
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("The SHA-256 hash could not be computed");
  constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += DIGITS[digest[i] >> 4];
    hex += DIGITS[digest[i] & 15];
  }
  return hex;
}

}  // namespace quarvel::external
