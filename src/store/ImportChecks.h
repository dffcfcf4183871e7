// What a run must hold before the store takes it, whichever file it came
// from: every figure a finite number above zero, each entry once, texts of
// valid UTF-8 without control characters, a version of dotted numbers. The
// checks work on the typed runs the readers give, so that every reader and
// every back end refuse the same runs with the same words.
#pragma once

#include <vector>

#include "store/ImportedRun.h"

namespace quarvel::store {

// Raises TImportError naming the file, the block's line and the fault.
void CheckImportedRuns(const std::vector<TImportedRun>& runs);

}  // namespace quarvel::store
