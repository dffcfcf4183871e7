// The example candidates of examples/candidates that run in the
// side-by-side comparison, loaded from their shared libraries with dlopen,
// as quarvel-cli loads a user's candidate.
#pragma once

#include <string>
#include <vector>

#include "candidates/CountedString.h"

namespace quarvel::bench {

struct TExampleContestant {
  std::string name;
  TPosExFunction function;
};

// The AVX2 example; left out, with a note on standard error, where it
// declines to run (no AVX2) or cannot be loaded.
std::vector<TExampleContestant> LoadExampleContestants();

}  // namespace quarvel::bench
