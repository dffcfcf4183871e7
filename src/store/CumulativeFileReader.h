// Reads the cumulative validation and benchmark files as the window and
// "quarvel-cli validate|bench --cumulative" write them: blocks of two header
// lines, report lines and one empty line, with any line ends. The processor
// class comes from the file's name ("PosEx_1.6.4_Benchmark_Yonah.txt").
#pragma once

#include <string>
#include <vector>

#include "store/ImportedRun.h"

namespace quarvel::store {

// True when Text starts as a cumulative file does (a first header line).
bool LooksLikeCumulativeFile(const std::string& text);

// One run per block, oldest first. FileName (with or without folders) gives
// the kind and the processor class; Text is the file's contents as UTF-8.
// ReaderVersion is this program's version: a block written by a later one
// is refused. Raises TImportError naming the file and the line.
std::vector<TImportedRun> ReadCumulativeFile(const std::string& fileName, const std::string& text,
                                             const std::string& readerVersion);

}  // namespace quarvel::store
