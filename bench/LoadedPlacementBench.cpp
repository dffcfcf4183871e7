// What the address of a loaded candidate costs: the four copies of
// PosEx_Tarq_IA32_3, built into this program, against the same machine code
// in a library loaded the way quarvel-cli loads a user's candidate (mapped
// just below the program's code) and loaded where the kernel would put it
// on its own (tens of TiB away, in a namespace of its own so that the
// library is mapped a second time). The program's two workloads in fine
// interleaving; each loaded copy's time over the built-in copy's.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/InterleavedRounds.h"
#include "bench/PeerWorkloads.h"
#include "candidates/CandidateTable.h"
#include "external/CandidateLoader.h"
#include "external/LoadError.h"
#include "platform/NearbyMappings.h"

namespace {

using namespace quarvel;

constexpr int ROUNDS = 1001;
constexpr const char* COPIES[] = {"PosEx_Tarq_IA32_3_a", "PosEx_Tarq_IA32_3_b", "PosEx_Tarq_IA32_3_c",
                                  "PosEx_Tarq_IA32_3_d"};

TPosExFunction BuiltIn(const std::string& name) {
  for (const TCandidateEntry& entry : CandidateEntries())
    if (entry.name == name) return entry.function;
  std::fprintf(stderr, "no built-in entry %s\n", name.c_str());
  std::exit(1);
}

TPosExFunction LoadedFar(void* library, const std::string& name) {
  void* symbol = ::dlsym(library, name.c_str());
  if (symbol == nullptr) {
    std::fprintf(stderr, "%s not in %s\n", name.c_str(), QUARVEL_TARQ_LIBRARY);
    std::exit(1);
  }
  return reinterpret_cast<TPosExFunction>(symbol);
}

constexpr double MIB = 1 << 20, GIB = 1 << 30;

// How far the function lies from the program's code, in `unit`s.
double Away(TPosExFunction function, double unit) {
  return static_cast<double>(platform::DistanceFromProgramCode(reinterpret_cast<const void*>(function))) / unit;
}

}  // namespace

int main() {
  void* far = ::dlmopen(LM_ID_NEWLM, QUARVEL_TARQ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (far == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", QUARVEL_TARQ_LIBRARY, ::dlerror());
    return 1;
  }
  std::vector<bench::TWorkload> workloads = bench::BuildWorkloads();
  std::erase_if(workloads, [](const bench::TWorkload& w) { return w.subBenchmark == 0; });
  std::mt19937 random(20261221);

  std::printf("| copy | from the program's code: near / far (MiB / GiB) | workload | near / built in | quartiles | "
              "far / built in | quartiles |\n");
  std::printf("|---|---|---|---:|---|---:|---|\n");
  for (const char* copy : COPIES) {
    const TPosExFunction builtIn = BuiltIn(copy);
    TPosExFunction near = nullptr;
    try {
      near = external::LoadCandidate({QUARVEL_TARQ_LIBRARY, copy}).function;
    } catch (const external::TLoadError& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    }
    const TPosExFunction farCopy = LoadedFar(far, copy);
    const std::vector<TPosExFunction> contestants = {builtIn, near, farCopy};
    for (const bench::TWorkload& workload : workloads) {
      const bench::TRoundTimes times = bench::TimeInRounds(contestants, workload, ROUNDS, random);
      const bench::TPairedRatio nearRatio = bench::PairedRatio(times.seconds[1], times.seconds[0]);
      const bench::TPairedRatio farRatio = bench::PairedRatio(times.seconds[2], times.seconds[0]);
      std::printf("| %s | %.1f / %.0f | %s | %.3f | %.3f - %.3f | %.3f | %.3f - %.3f |\n", copy, Away(near, MIB),
                  Away(farCopy, GIB), workload.name.c_str(), nearRatio.median, nearRatio.lowerQuartile,
                  nearRatio.upperQuartile, farRatio.median, farRatio.lowerQuartile, farRatio.upperQuartile);
      std::fflush(stdout);
    }
  }
  return 0;
}
