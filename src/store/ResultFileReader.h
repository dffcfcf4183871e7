// Reads one result file of any kind the store imports: a cumulative
// validation or benchmark file, or a JSON result of validate or bench.
#pragma once

#include <string>
#include <vector>

#include "store/ImportedRun.h"

namespace quarvel::store {

// The runs the file holds, oldest first. Raises TImportError with one line
// naming the file (and the line, where one is at fault).
std::vector<TImportedRun> ReadResultFile(const std::string& path, const std::string& readerVersion);

}  // namespace quarvel::store
