#include "harness/HarnessShutdown.h"

#include "harness/BenchmarkData.h"
#include "harness/ValidationGlobals.h"

namespace quarvel {

void ReleaseHarnessGlobals() {
  // Swapping with empty vectors frees the slots as well as the strings.
  std::vector<SharedString>().swap(SubStrArray);
  std::vector<SharedString>().swap(StringArray);
  SGlobal = SharedString();
  SubGlobal = SharedString();
  GlobalStr = SharedString();
}

}  // namespace quarvel
