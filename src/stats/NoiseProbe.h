// What else the machine did while a benchmark ran. A probe takes the
// processor times of /proc/stat when the run starts and when it ends and
// turns what it saw into warnings, each naming the observation and its size:
// a frequency governor other than "performance", other processors busy
// during the run, time stolen by the hypervisor, the load average, and a
// build that is not optimised or carries the sanitizers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stats/SystemFiles.h"

namespace quarvel::stats {

// Times of one line of /proc/stat, in the kernel's clock ticks.
struct TProcessorTimes {
  std::optional<uint32_t> processor;  // empty for the "cpu" line of all processors
  uint64_t busy = 0;                  // user, nice, system, irq, softirq
  uint64_t idle = 0;                  // idle and iowait
  uint64_t steal = 0;                 // wanted to run, the hypervisor ran another guest
  uint64_t Total() const { return busy + idle + steal; }
};

struct TProcessorStatistics {
  TProcessorTimes all;
  std::vector<TProcessorTimes> processors;
};

// Parses the "cpu" lines of /proc/stat; other lines are ignored. Raises
// std::runtime_error when there is no "cpu" line.
TProcessorStatistics ParseProcessorStatistics(const std::string& procStat);

struct TNoiseWarning {
  std::string kind;     // "governor", "busy processors", "steal", "load average", "build"
  std::string message;  // one line for a person
  double size = 0;      // the governor's and the build's warnings have none (0)
};

struct TBuildFacts {
  bool optimised = true;
  bool checked = false;  // built with the sanitizers
};

// The facts of the build this library was compiled in (the whole program is
// built with one set of options).
TBuildFacts ThisBuild();

struct TNoiseThresholds {
  double busyShare = 0.25;     // another processor counts as busy above this share of the run
  double stealShare = 0.01;    // steal worth a warning
  double loadAverage = 1.5;    // 1-minute load average; the benchmark thread itself adds 1
};

// The conditions of a run as numbers, whatever their size: what the
// warnings report only above their thresholds.
struct TRunConditions {
  std::optional<double> loadAverage;         // over the last minute, at the end; empty if unreadable
  std::optional<std::size_t> busyProcessors;  // other processors busy above the threshold; empty without Start
  std::size_t otherProcessors = 0;           // the processors looked at beside the benchmark's
};

class TNoiseProbe {
 public:
  // benchmarkProcessor: the processor the benchmark thread is pinned to, if
  // any; it is left out of the busy processors and its steal is named.
  TNoiseProbe(const ISystemFiles& files, std::optional<uint32_t> benchmarkProcessor, TBuildFacts build,
              TNoiseThresholds thresholds = {});

  // Notes the processor times at the start of the run.
  void Start();
  // Reads them again and returns the warnings of the run, in the order of
  // the kinds above. Without Start, only the governor, load and build are
  // looked at.
  std::vector<TNoiseWarning> Finish() const;
  // The load and the busy processors since Start, as numbers.
  TRunConditions Conditions() const;

 private:
  std::optional<TProcessorStatistics> ReadStatistics() const;
  // The other processors busy above the threshold since Start, the busiest
  // first, with their shares; the processors looked at.
  std::vector<std::pair<uint32_t, double>> BusyProcessors(const TProcessorStatistics& end,
                                                          std::size_t& lookedAt) const;
  std::optional<double> LoadAverage() const;

  const ISystemFiles& files_;
  std::optional<uint32_t> benchmarkProcessor_;
  TBuildFacts build_;
  TNoiseThresholds thresholds_;
  std::optional<TProcessorStatistics> start_;
};

}  // namespace quarvel::stats
