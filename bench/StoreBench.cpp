// The results store on a made-up fleet, as scripts/store-fleet.sh writes
// it: machines of five processor classes, each with 10 cumulative benchmark
// files of 10 blocks of 81 entries. Times the import of every file into a
// new store (reading the files included, one process, as "store import"
// does) and the ranking of that store, for 100 machines (1,000 files) and
// 500 machines (5,000 files). SQLite always; PostgreSQL too when
// QUARVEL_TEST_POSTGRES names a server (the benchmark creates and drops a
// database of its own there). Run it pinned and say what the machine did:
//
//   taskset -c 3 build/bench/quarvel_store_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/Ranking.h"
#include "store/ResultFileReader.h"
#include "store/ResultsStore.h"
#include "store/StoreLocation.h"

namespace {

constexpr int FILES_PER_MACHINE = 10;
constexpr int BLOCKS_PER_FILE = 10;
constexpr int ENTRIES = 81;
const char* const CLASSES[] = {"Blended_SSE2_Intel_F6_M15", "Blended_SSE2_AMD_F15_M65", "Yonah", "AMD_64X2",
                               "Northwood"};

// The fleet's files in a folder of their own, written once per size.
class TFleet {
 public:
  explicit TFleet(int machines) {
    folder_ = std::filesystem::temp_directory_path() / ("quarvel-store-bench-" + std::to_string(getpid()) + "-" +
                                                        std::to_string(machines));
    unsigned long seed = 1;
    for (int m = 0; m < machines; ++m) {
      const std::string processorClass = CLASSES[m % 5];
      char cpu[200];
      std::snprintf(cpu, sizeof cpu, "Test CPU %03d (GenuineIntel, type 0, family 6, model F, stepping 6), 2400.%d MHz",
                    m, m % 10);
      for (int f = 0; f < FILES_PER_MACHINE; ++f) {
        const auto folder = folder_ / std::to_string(m) / std::to_string(f);
        std::filesystem::create_directories(folder);
        const auto path = folder / ("PosEx_1.6.4_Benchmark_" + processorClass + ".txt");
        std::ofstream file(path, std::ios::binary);
        for (int b = 0; b < BLOCKS_PER_FILE; ++b) {
          char header[400];
          std::snprintf(header, sizeof header,
                        "[%02d/%02d/26 %02d:%02d:%02d] Running \"quarvel\" benchmark version 1.6.4 with compiler "
                        "settings: \"R- Q- O+\".\r\nOS: \"Debian GNU/Linux 12\". CPU :\"%s / Intel MMX SSE SSE2\".\r\n",
                        f % 12 + 1, b % 28 + 1, m % 24, b % 60, f % 60, cpu);
          file << header;
          for (int e = 1; e <= ENTRIES; ++e) {
            seed = (seed * 1103515245 + 12345) % 2147483648UL;
            const unsigned long first = 20 + e % 37 + seed % 7, second = 15 + e % 23 + seed / 7 % 5;
            file << "PosEx_Bench_" << e << "_a\t0\t" << first << '\t' << second << '\t' << first + second << "\r\n";
          }
          file << "\r\n";
        }
        files_.push_back(path.string());
      }
    }
  }
  ~TFleet() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::vector<std::string>& Files() const { return files_; }
  std::string StoreFile() const { return (folder_ / "store.db").string(); }

 private:
  std::filesystem::path folder_;
  std::vector<std::string> files_;
};

const TFleet& FleetOf(int machines) {
  static std::map<int, std::unique_ptr<TFleet>> fleets;
  auto& fleet = fleets[machines];
  if (!fleet) fleet = std::make_unique<TFleet>(machines);
  return *fleet;
}

// A new, empty store of the back end: a file, or a database on the server.
std::string NewStore(bool server, const TFleet& fleet, int run) {
  if (!server) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(fleet.StoreFile() + suffix);
    return fleet.StoreFile();
  }
  const std::string url = std::getenv("QUARVEL_TEST_POSTGRES");
  const std::string name = "quarvel_bench_" + std::to_string(getpid()) + "_" + std::to_string(run);
  auto admin = quarvel::store::ConnectStore(url, quarvel::store::TOpenMode::ExistingOnly);
  admin->Execute("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  admin->Execute("CREATE DATABASE " + name);
  const std::size_t slash = url.find('/', url.find("://") + 3), query = url.find('?', slash);
  return url.substr(0, slash + 1) + name + (query == std::string::npos ? "" : url.substr(query));
}

void ImportFleet(const TFleet& fleet, const std::string& location) {
  quarvel::store::TResultsStore results(
      quarvel::store::ConnectStore(location, quarvel::store::TOpenMode::CreateIfMissing));
  const std::vector<std::string>& files = fleet.Files();
  results.ImportFiles(
      files.size(), [&files](std::size_t i) { return quarvel::store::ReadResultFile(files[i], "1.6.4"); }, {},
      [](std::size_t, const quarvel::store::TFileOutcome& outcome) {
        if (!outcome.leftOut.empty()) throw std::runtime_error(outcome.leftOut);
      });
}

void BM_Import(benchmark::State& state, bool server) {
  if (server && !std::getenv("QUARVEL_TEST_POSTGRES")) {
    state.SkipWithError("QUARVEL_TEST_POSTGRES names no server");
    return;
  }
  const TFleet& fleet = FleetOf(static_cast<int>(state.range(0)));
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string location = NewStore(server, fleet, run++);
    state.ResumeTiming();
    ImportFleet(fleet, location);
  }
  state.counters["files"] = static_cast<double>(fleet.Files().size());
}

void BM_Rank(benchmark::State& state) {
  const TFleet& fleet = FleetOf(static_cast<int>(state.range(0)));
  const std::string location = NewStore(false, fleet, 0);
  ImportFleet(fleet, location);
  for (auto _ : state) {
    quarvel::store::TResultsStore results(
        quarvel::store::ConnectStore(location, quarvel::store::TOpenMode::ReadOnly), quarvel::store::TOpenMode::ReadOnly);
    const auto kind = quarvel::store::TFigureKind::Score;
    benchmark::DoNotOptimize(quarvel::store::RankClasses(results.Machines(), results.Medians(kind), results.Verdicts(),
                                                         results.FailedBenchmarks(), {}));
  }
}

BENCHMARK_CAPTURE(BM_Import, sqlite, false)->Arg(100)->Arg(500)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Import, postgresql, true)->Arg(100)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Rank)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
