/*
 * A std::runtime_error from the read becomes an empty optional, so one unreadable file does not
 * stop the caller.
 */
#include "stats/SystemFiles.h"

#include <stdexcept>

#include "platform/FileContents.h"

namespace quarvel::stats {

std::optional<std::string> TRealSystemFiles::Read(const std::string& path) const {
  try {
    return platform::ReadFileContents(path);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

}  // namespace quarvel::stats
