// What a loaded candidate's results are tied to: its library's file and the
// SHA-256 hash of the file's contents. Names are given by the user and by
// the symbol; the hash says whether two runs timed the same code.
#pragma once

#include <string>

namespace quarvel::external {

struct TLibraryIdentity {
  std::string path;    // absolute, symbolic links resolved
  std::string sha256;  // lower-case hexadecimal
};

// The identity of the library read from path whose bytes hash to sha256
// (the program's copy of it, LibraryImage.h, holds both).
TLibraryIdentity IdentifyLibrary(const std::string& path, std::string sha256);

}  // namespace quarvel::external
