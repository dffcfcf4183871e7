// The global strings of the validation tests. They keep their last value
// from one validation to the next and are released at shutdown. Each thread
// that validates has its own; the window's thread uses its own set.
#pragma once

#include "candidates/SharedString.h"

namespace quarvel {

// Tests 8 to 10: the pattern and the text whose length fields are emptied.
extern thread_local SharedString SubGlobal;
extern thread_local SharedString SGlobal;
// Test 11: the copy of "0" whose length field is emptied.
extern thread_local SharedString GlobalStr;

}  // namespace quarvel
