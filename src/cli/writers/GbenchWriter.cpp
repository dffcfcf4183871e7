// The form benchmark-tracking tools read: {"context", "benchmarks"} as
// Google Benchmark's own programs write it, so that its compare.py and the
// usual tracking actions take Quarvel's results as they are.
//
// A single run gives each entry's two sub-benchmarks as the time of their
// fastest run (the score divided by its scale), and their sum. A repeated
// run gives each round of an entry as one repetition of its time per call
// (the ranking clock's), then the mean, median, standard deviation and
// coefficient of variation over the rounds as aggregate rows; each round's
// ratio to the baseline rides along as the counter "ratio_to_baseline". A
// failed entry is a row with "error_occurred". Names are the entries' names,
// as compare matches them, the same in every run.
#include <cmath>
#include <numeric>

#include "cli/ResultWriters.h"
#include "harness/BenchmarkMeasurement.h"
#include "platform/MachineFacts.h"
#include "platform/PinnedThreads.h"
#include "results/BenchDocument.h"
#include "stats/SampleStatistics.h"
#include "sysinfo/CpuFrequency.h"
#include "sysinfo/MachineSource.h"

namespace quarvel::cli {
namespace {

using nlohmann::ordered_json;
using results::TReadJson;

const std::string GBENCH_SOURCE = "the results";

// The context tracking tools read: date, host, processors, clock rate,
// caches, load and build type, and the program's own words for the build
// and the processor. ScalingEnabled: the run warned of a frequency governor
// that lets the clock rate change.
ordered_json GbenchContext(const results::TMachineContext& machine, bool scalingEnabled) {
  ordered_json context;
  context["date"] = machine.dateTime;
  context["host_name"] = platform::HostName();
  context["executable"] = machine.program;
  context["num_cpus"] = platform::OnlineProcessorCount();
  context["mhz_per_cpu"] = std::llround(CalculateFrequencyCPU(RealMachine()) / 1e6);
  context["cpu_scaling_enabled"] = scalingEnabled;
  ordered_json caches = ordered_json::array();
  for (const platform::TCacheLevel& cache : platform::ProcessorCaches())
    caches.push_back({{"type", cache.type}, {"level", cache.level}, {"size", cache.sizeBytes},
                      {"num_sharing", cache.sharedBy}});
  context["caches"] = std::move(caches);
  if (const auto loads = platform::LoadAverages()) context["load_avg"] = *loads;
#ifdef QUARVEL_CHECKED_BUILD
  context["library_build_type"] = "debug";
#else
  context["library_build_type"] = "release";
#endif
  // What the program itself says of the build and the processor.
  context["quarvel_version"] = machine.version;
  context["quarvel_cpu"] = machine.cpu;
  return context;
}

template <class T>
T ReadWritten(const TReadJson& json, const char* where) {
  return results::ReadAs<T>(json, results::TPlace{&GBENCH_SOURCE, where});
}

ordered_json GbenchRow(const std::string& name, const std::string& runName, std::size_t familyIndex) {
  return {{"name", name},
          {"family_index", familyIndex},
          {"per_family_instance_index", 0},
          {"run_name", runName}};
}

void AddTimes(ordered_json& row, double time, const char* unit) {
  row["real_time"] = time;
  row["cpu_time"] = time;
  row["time_unit"] = unit;
}

void AddIteration(ordered_json& row, std::size_t repetitions, std::size_t index) {
  row["run_type"] = "iteration";
  row["repetitions"] = repetitions;
  row["repetition_index"] = index;
  row["threads"] = 1;
  row["iterations"] = 1;
}

void AddError(ordered_json& row, const std::string& message) {
  row["error_occurred"] = true;
  row["error_message"] = message;
}

void AddSingleEntry(ordered_json& benchmarks, const results::TSingleBenchEntry& entry, std::size_t& family) {
  const std::string& name = entry.name;
  const struct {
    const char* part;
    std::optional<double> seconds;
  } parts[] = {
      {"SubBench1", entry.score1 ? std::optional(*entry.score1 / SUBBENCH1SCALE) : std::nullopt},
      {"SubBench2", entry.score2 ? std::optional(*entry.score2 / SUBBENCH2SCALE) : std::nullopt},
      {"total", entry.score1 && entry.score2
                    ? std::optional(*entry.score1 / SUBBENCH1SCALE + *entry.score2 / SUBBENCH2SCALE)
                    : std::nullopt},
  };
  for (const auto& part : parts) {
    const std::string partName = name + "/" + part.part;
    ordered_json row = GbenchRow(partName, partName, family++);
    AddIteration(row, 1, 0);
    if (entry.failed || !part.seconds) {
      AddError(row, entry.note.value_or("not scored"));
      AddTimes(row, 0, "ms");
    } else {
      AddTimes(row, *part.seconds * 1000, "ms");
    }
    benchmarks.push_back(std::move(row));
  }
}

void AddRepeatedEntry(ordered_json& benchmarks, const results::TRepeatedBenchEntry& entry, std::size_t family) {
  const std::string& name = entry.name;
  const std::vector<double> times = entry.samples ? entry.samples->entryNs : std::vector<double>{};
  if (entry.failed || times.empty()) {
    ordered_json row = GbenchRow(name, name, family);
    AddIteration(row, 0, 0);
    AddTimes(row, 0, "ns");
    AddError(row, entry.failure ? *entry.failure : entry.note.value_or("not timed"));
    benchmarks.push_back(std::move(row));
    return;
  }
  const std::vector<double>& ratios = entry.samples->ratio;
  for (std::size_t round = 0; round < times.size(); ++round) {
    ordered_json row = GbenchRow(name, name, family);
    AddIteration(row, times.size(), round);
    AddTimes(row, times[round], "ns");
    if (round < ratios.size()) row["ratio_to_baseline"] = ratios[round];
    benchmarks.push_back(std::move(row));
  }
  const double mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
  double squares = 0;
  for (double time : times) squares += (time - mean) * (time - mean);
  const double deviation = times.size() > 1 ? std::sqrt(squares / static_cast<double>(times.size() - 1)) : 0.0;
  const struct {
    const char* name;
    double value;
    bool percentage;
  } aggregates[] = {
      {"mean", mean, false},
      {"median", stats::Median(times), false},
      {"stddev", deviation, false},
      {"cv", mean > 0 ? deviation / mean : 0.0, true},
  };
  for (const auto& aggregate : aggregates) {
    ordered_json row = GbenchRow(name + "_" + aggregate.name, name, family);
    row["run_type"] = "aggregate";
    row["repetitions"] = times.size();
    row["threads"] = 1;
    row["aggregate_name"] = aggregate.name;
    row["aggregate_unit"] = aggregate.percentage ? "percentage" : "time";
    row["iterations"] = times.size();
    AddTimes(row, aggregate.value, "ns");
    benchmarks.push_back(std::move(row));
  }
}

std::string WriteGbenchDocument(const TResultTable& table, const TContextSource& context) {
  ordered_json members = context();
  for (const auto& [key, value] : table.context.items()) members[key] = value;
  const TReadJson read(members);
  const auto machine = ReadWritten<results::TMachineContext>(read, "context");
  const auto bench = ReadWritten<results::TBenchContext>(read, "context");
  bool scaling = false;
  for (const results::TNoiseWarning& warning : bench.noiseWarnings) scaling = scaling || warning.kind == "governor";
  ordered_json document;
  document["context"] = GbenchContext(machine, scaling);
  const bool repeated = read.contains("repetitions");
  if (repeated) document["context"]["quarvel_clock"] = read.value("clock", "");
  ordered_json benchmarks = ordered_json::array();
  std::size_t family = 0;
  for (const ordered_json& entry : table.entries) {
    if (repeated)
      AddRepeatedEntry(benchmarks, ReadWritten<results::TRepeatedBenchEntry>(TReadJson(entry), "entry"), family++);
    else
      AddSingleEntry(benchmarks, ReadWritten<results::TSingleBenchEntry>(TReadJson(entry), "entry"), family);
  }
  document["benchmarks"] = std::move(benchmarks);
  return document.dump(2) + '\n';
}

}  // namespace
}  // namespace quarvel::cli

QUARVEL_RESULT_WRITER(Gbench, {"gbench", "gbench (the JSON of Google Benchmark's programs)", 4, true,
                               quarvel::cli::WriteGbenchDocument, {quarvel::results::TDocumentKind::Benchmark}})
