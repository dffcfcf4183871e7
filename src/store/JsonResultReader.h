// Reads the JSON of "quarvel-cli validate|bench --format json": single runs
// (scores), repeated runs (median nanoseconds per call) and size sweeps
// (bench --sweep). One file is one run.
#pragma once

#include <string>

#include "store/ImportedRun.h"

namespace quarvel::store {

// Text is the file's contents as UTF-8. Raises TImportError naming the file.
TImportedRun ReadJsonResult(const std::string& fileName, const std::string& text, const std::string& readerVersion);

}  // namespace quarvel::store
