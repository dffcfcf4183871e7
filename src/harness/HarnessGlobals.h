// The harness's global state: the current candidate.
#pragma once

#include "candidates/CountedString.h"

namespace quarvel {

// The candidate under test; set only by the selection handler, called by
// validation and benchmarks. Never null after start-up.
extern TPosExFunction PosExFunction;

}  // namespace quarvel
