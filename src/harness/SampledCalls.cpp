/*
 * Holds each thread's sampling state, off at first.
 */
#include "harness/SampledCalls.h"

namespace quarvel {

// Constant initialization spares every access a run-time initialization check.
constinit thread_local TCallSampling CallSampling{};

}  // namespace quarvel
