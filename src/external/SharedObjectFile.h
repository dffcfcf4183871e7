// What the file of a candidate library says about itself, read without
// loading it: whether it is an x86-64 ELF shared object, and which functions
// it exports (for naming close matches of a mistyped symbol).
#pragma once

#include <string>
#include <vector>

namespace quarvel::external {

// Throws TLoadError (FileUnreadable, NotSharedObject, WrongArchitecture) with
// a one-line message naming the file by path. The file is read from readFrom
// where one is given (the program's own copy of it), from path otherwise.
void CheckSharedObjectFile(const std::string& path, const std::string& readFrom = {});

struct TExportedSymbol {
  std::string name;
  bool function = false;  // a function (or an indirect function), not data
};

// The defined global and weak symbols of the dynamic symbol table; empty
// when the file has none or cannot be read.
std::vector<TExportedSymbol> ExportedSymbols(const std::string& path);

}  // namespace quarvel::external
