// The global strings of the validation tests. They keep their last value
// from one validation to the next and are released at shutdown.
#pragma once

#include "candidates/SharedString.h"

namespace quarvel {

// Tests 8 to 10: the pattern and the text whose length fields are emptied.
extern SharedString SubGlobal;
extern SharedString SGlobal;
// Test 11: the copy of "0" whose length field is emptied.
extern SharedString GlobalStr;

}  // namespace quarvel
