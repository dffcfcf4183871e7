// The global strings of the validation tests. They keep their last value
// from one validation to the next and are released at shutdown. Each thread
// that validates has its own; the window's thread uses its own set.
#pragma once

#include "candidates/SharedString.h"
#include "harness/ProgramTls.h"

namespace quarvel {

// Tests 8 to 10: the pattern and the text whose length fields are emptied.
extern thread_local SharedString SubGlobal QUARVEL_PROGRAM_TLS;
extern thread_local SharedString SGlobal QUARVEL_PROGRAM_TLS;
// Test 11: the copy of "0" whose length field is emptied.
extern thread_local SharedString GlobalStr QUARVEL_PROGRAM_TLS;

}  // namespace quarvel
