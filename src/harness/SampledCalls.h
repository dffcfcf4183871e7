// A sample of the timed calls, made through another function: one pass in
// `interval` (from a first pass the caller chooses) makes one of its calls
// through `checked` instead of the current candidate, the next pair of the
// table at each such pass, so that a checking function sees the candidate
// at work among its timed calls while every other call stays direct. The
// count goes on from one timed run to the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "candidates/CountedString.h"
#include "harness/ProgramTls.h"

namespace quarvel {

struct TCallSampling {
  TPosExFunction checked = nullptr;  // none: every call direct
  uint32_t interval = 0;
  uint32_t passesToNext = 0;  // direct passes before the next sampled one
  uint64_t sampled = 0;       // sampled passes so far: the pair each one takes
};

extern constinit thread_local TCallSampling CallSampling QUARVEL_PROGRAM_TLS;

// Samples the timed calls of this thread for a scope, and ends the sampling
// whatever happens.
class TSampledCalls {
 public:
  TSampledCalls(TPosExFunction checked, uint32_t interval, uint32_t firstPass) {
    CallSampling = {checked, interval, firstPass, 0};
  }
  ~TSampledCalls() { CallSampling = {}; }
  TSampledCalls(const TSampledCalls&) = delete;
  TSampledCalls& operator=(const TSampledCalls&) = delete;
};

}  // namespace quarvel
