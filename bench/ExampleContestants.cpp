/*
 * Tries each listed library in turn through LoadCandidate and returns the ones that can run, so
 * the result may be empty.
 */
#include "bench/ExampleContestants.h"

#include <cstdio>

#include "external/CandidateLoader.h"
#include "external/LoadError.h"

namespace quarvel::bench {

std::vector<TExampleContestant> LoadExampleContestants() {
  struct TExample {
    const char* name;
    const char* library;
  };
  const TExample examples[] = {
      {"example avx2_first_last", QUARVEL_EXAMPLES_DIR "/avx2_first_last.so"},
  };
  std::vector<TExampleContestant> loaded;
  for (const TExample& example : examples) {
    try {
      const external::TLoadedCandidate candidate = external::LoadCandidate({example.library, "PosEx"});
      // A library can load and still decline to run; its reason is printed and its function is
      // left out.
      if (!candidate.skipReason.empty())
        std::fprintf(stderr, "%s: skipped: %s\n", example.name, candidate.skipReason.c_str());
      else
        loaded.push_back({example.name, candidate.function});
    } catch (const external::TLoadError& error) {
      // Caught inside the loop, so a failed load costs only this example.
      std::fprintf(stderr, "%s: %s\n", example.name, error.what());
    }
  }
  return loaded;
}

}  // namespace quarvel::bench
