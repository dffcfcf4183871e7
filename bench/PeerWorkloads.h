// The inputs of the side-by-side comparison, built once: long random texts
// with patterns found only at their end, and a worst case for
// first-character hunters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "candidates/CountedString.h"
#include "candidates/SharedString.h"

namespace quarvel::bench {

struct TCall {
  CountedString SubStr;
  CountedString S;
  int32_t Offset;
};

struct TWorkload {
  std::string name;
  std::vector<TCall> calls;   // one pass
  int64_t bytesPerPass;
  std::vector<SharedString> strings;  // owns what the calls point to
  // 1 or 2 for the program's own sub-benchmarks, whose passes run through
  // the benchmark engine's own calling loop (the same calls as `calls`);
  // 0 for the others.
  int subBenchmark = 0;

  // The sub-benchmarks are reported in ns per call, the others in bytes per second.
  bool PerCall() const { return subBenchmark != 0; }
};

std::vector<TWorkload> BuildWorkloads();

// One pass over the workload's calls, through the function pointer, the
// results summed so that none can be left out. A sub-benchmark's pass is
// one pass of the benchmark engine's timed loop, with candidate as the
// current candidate, so that its figures are the program's own.
int64_t RunPass(TPosExFunction candidate, const TWorkload& workload);

}  // namespace quarvel::bench
