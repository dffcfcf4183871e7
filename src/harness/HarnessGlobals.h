// The harness's global state: the current candidate, one per thread, so that
// validation workers each test their own candidate while the window's thread
// keeps the one its selection handler set.
#pragma once

#include "candidates/CountedString.h"
#include "harness/ProgramTls.h"

namespace quarvel {

// The candidate under test; set only by the selection handler, called by
// validation and benchmarks. Never null after start-up.
extern constinit thread_local TPosExFunction PosExFunction QUARVEL_PROGRAM_TLS;

}  // namespace quarvel
