// The machine's read bandwidth as contestants: plain vector loops that load
// every byte of S and do nothing else with it, called like a candidate. A
// search cannot read a text faster than the fastest way to read it, so the
// fastest of these loops at a size and state is the ceiling there. They
// differ in what a search might do to read faster: wider loads, several
// streams of lines side by side (the text cut into two or four parts read
// together), and prefetching ahead of the loads.
#pragma once

#include <string>
#include <vector>

#include "candidates/CountedString.h"

namespace quarvel::sweep {

struct TReadLoop {
  std::string name;   // "AVX2, two streams"
  std::string loads;  // "AVX-512", "AVX2" or "SSE2"
  TPosExFunction function;
};

// The read bandwidth's name as a contestant: the fastest loop of each cell.
inline constexpr char READ_BANDWIDTH_NAME[] = "read bandwidth (fastest read loop)";

// Every loop this processor can run, the widest loads first. Each returns
// 1 for an S of zero bytes only, so 0 for every counted string of the sweep.
std::vector<TReadLoop> RunnableReadLoops();

}  // namespace quarvel::sweep
