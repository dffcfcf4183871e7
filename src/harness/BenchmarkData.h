// The benchmark table: 86 parallel pattern/text pairs. Entries refer to
// constant strings except the three built by concatenation (the text of
// entry 79, the pattern and text of entry 80). Filled once by
// TMainForm::FillTestStringArrays; released by ReleaseHarnessGlobals at shutdown.
#pragma once

#include <vector>

#include "candidates/SharedString.h"

namespace quarvel {

extern std::vector<SharedString> SubStrArray;
extern std::vector<SharedString> StringArray;

// Builds both arrays anew; the work of TMainForm::FillTestStringArrays, also
// used by the side-by-side benchmark, which has no window.
void FillBenchmarkTable();

// Builds both arrays when they are still empty, once however many threads
// ask at the same time; the validation workers and the benchmark runner
// call it before they read the table.
void EnsureBenchmarkTable();

}  // namespace quarvel
