#include "external/LibraryIdentity.h"

#include <climits>
#include <cstdlib>

#include "platform/FileContents.h"
#include "platform/Sha256.h"

namespace quarvel::external {

TLibraryIdentity IdentifyLibrary(const std::string& path) {
  TLibraryIdentity identity;
  identity.sha256 = platform::Sha256Hex(platform::ReadFileContents(path));
  char resolved[PATH_MAX];
  identity.path = realpath(path.c_str(), resolved) ? std::string(resolved) : path;
  return identity;
}

}  // namespace quarvel::external
