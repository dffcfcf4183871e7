// Loads a candidate library into the calling process with dlopen and finds
// its function. Meant for a child process: the library's own start-up code
// runs here, and a library is never unloaded.
#pragma once

#include <string>

#include "candidates/CountedString.h"
#include "external/CandidateLibrary.h"

namespace quarvel::external {

struct TLoadedCandidate {
  TPosExFunction function = nullptr;
  // Set when the library declines to run here (its SYMBOL_SkipReason gave a text).
  std::string skipReason;
};

// Checks the file (SharedObjectFile.h), loads it and looks the symbol up;
// throws TLoadError with a one-line message naming the file. A missing symbol
// names the library's exported functions that look close.
TLoadedCandidate LoadCandidate(const TCandidateLibrary& source);

// The path as dlopen must see it: one without a '/' would be searched for in
// the system's library folders instead of the current folder.
std::string LoadablePath(const std::string& path);

}  // namespace quarvel::external
