/*
 * Pairs a hash the caller has already computed with the file's resolved path, keeping the path as
 * given when realpath fails.
 */
#include "external/LibraryIdentity.h"

#include <climits>
#include <cstdlib>
#include <utility>

namespace quarvel::external {

TLibraryIdentity IdentifyLibrary(const std::string& path, std::string sha256) {
  TLibraryIdentity identity;
  identity.sha256 = std::move(sha256);
  char resolved[PATH_MAX];
  identity.path = realpath(path.c_str(), resolved) ? std::string(resolved) : path;
  return identity;
}

}  // namespace quarvel::external
