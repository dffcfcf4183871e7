// The machine's read bandwidth as a contestant: a plain vector loop that
// loads every byte of S and does nothing else with it, called like a
// candidate, so that its bytes per second at a size and state are the
// ceiling a search of the same text can reach.
#pragma once

#include <string>
#include <vector>

#include "candidates/CountedString.h"

namespace quarvel::sweep {

struct TReadLoop {
  std::string name;   // "read bandwidth (AVX2 loads)"
  std::string loads;  // "AVX2" or "SSE2": the widest loads this processor runs
  TPosExFunction function;
};

// The widest loop this processor can run: 32-byte loads with AVX2, else
// 16-byte loads. The function returns 0 for any S that holds a nonzero
// byte, which every counted string of the sweep does.
TReadLoop ChooseReadLoop();

// Every loop this processor can run, the chosen one first.
std::vector<TReadLoop> RunnableReadLoops();

}  // namespace quarvel::sweep
