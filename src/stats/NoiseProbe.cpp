/*
 * Compares two readings of the kernel's processor counters, one from Start and one taken when the
 * results are asked for, and reports what else kept the machine busy in between. ReadStatistics
 * fetches and parses a reading, and Difference and Share turn a pair of readings into shares of
 * the elapsed ticks. Finish words these as warnings, together with the governor, the load average
 * and the build facts, while Conditions gives the load and the busy processors as plain numbers.
 * Both leave the stored start untouched, so they can be called repeatedly, each time measuring up
 * to that moment.
 */
#include "stats/NoiseProbe.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace quarvel::stats {
namespace {

constexpr const char* PROC_STAT = "/proc/stat";
constexpr const char* PROC_LOADAVG = "/proc/loadavg";
// The columns of a "cpu" line, in the kernel's order.
enum class TStatColumn { User, Nice, System, Idle, Iowait, Irq, Softirq, Steal };
// Columns after the eighth are not read: the kernel's guest times there are already contained in
// user and nice, and adding them would count them twice.
constexpr std::size_t STAT_COLUMNS = 8;

std::string GovernorPath(uint32_t processor) {
  return "/sys/devices/system/cpu/cpu" + std::to_string(processor) + "/cpufreq/scaling_governor";
}

// The kernel ends the governor's name with a newline, which would make the exact comparison with
// "performance" in Finish fail.
std::string Trimmed(std::string text) {
  const auto space = [](unsigned char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
  while (!text.empty() && space(text.back())) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && space(text[first])) ++first;
  return text.substr(first);
}

std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", share * 100);
  return text;
}

std::string ProcessorName(const std::optional<uint32_t>& processor) {
  return processor ? "cpu" + std::to_string(*processor) : "all processors";
}

TProcessorTimes Difference(const TProcessorTimes& end, const TProcessorTimes& start) {
  // A counter that went backwards (a processor taken offline and back) counts as 0.
  const auto minus = [](uint64_t a, uint64_t b) { return a > b ? a - b : 0; };
  // Each sum is clamped by itself, because an unsigned subtraction would wrap: idle going from 500
  // to 480 gives 0 and not a number near 2^64.
  return {end.processor, minus(end.busy, start.busy), minus(end.idle, start.idle), minus(end.steal, start.steal)};
}

// A total of 0 occurs when no tick passed between the readings; the share is then 0 instead of a
// division by zero.
double Share(uint64_t part, uint64_t total) { return total == 0 ? 0 : static_cast<double>(part) / static_cast<double>(total); }

// The processor is looked up by its number, not its position, since the list can differ between
// two readings when processors go offline or come back.
const TProcessorTimes* Find(const TProcessorStatistics& statistics, uint32_t processor) {
  for (const TProcessorTimes& times : statistics.processors)
    if (times.processor == processor) return &times;
  return nullptr;
}

}  // namespace

TProcessorStatistics ParseProcessorStatistics(const std::string& procStat) {
  TProcessorStatistics statistics;
  bool sawAll = false;
  std::istringstream lines(procStat);
  std::string line;
  while (std::getline(lines, line)) {
    // rfind with position 0 matches only at the start of the line, so this keeps "cpu" and "cpu0"
    // alike; the name read below tells them apart.
    if (line.rfind("cpu", 0) != 0) continue;
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    uint64_t column[STAT_COLUMNS] = {};
    // Older kernels have fewer columns; the missing ones stay 0.
    for (uint64_t& value : column)
      if (!(fields >> value)) break;
    const auto at = [&column](TStatColumn which) { return column[static_cast<std::size_t>(which)]; };
    using enum TStatColumn;
    TProcessorTimes times;
    times.busy = at(User) + at(Nice) + at(System) + at(Irq) + at(Softirq);
    // Waiting for input or output counts as idle: the processor was free to run something else.
    times.idle = at(Idle) + at(Iowait);
    times.steal = at(Steal);
    if (name == "cpu") {
      statistics.all = times;
      sawAll = true;
    } else {
      try {
        // "cpu12" gives 12. A name without a number after "cpu" makes stoul throw and its line is
        // skipped, so each entry in processors has its number set, which BusyProcessors relies on
        // when it dereferences it.
        times.processor = static_cast<uint32_t>(std::stoul(name.substr(3)));
      } catch (const std::exception&) {
        continue;
      }
      statistics.processors.push_back(times);
    }
  }
  if (!sawAll) throw std::runtime_error("no processor times in /proc/stat");
  return statistics;
}

// Only a reference to files is kept, so the object must outlive the probe.
TNoiseProbe::TNoiseProbe(const ISystemFiles& files, std::optional<uint32_t> benchmarkProcessor, TBuildFacts build,
                         TNoiseThresholds thresholds)
    : files_(files), benchmarkProcessor_(benchmarkProcessor), build_(build), thresholds_(thresholds) {}

// An unreadable file and one without the "cpu" line both come back empty, so a system without
// these counters loses the warnings based on them but does not end the run with an exception.
std::optional<TProcessorStatistics> TNoiseProbe::ReadStatistics() const {
  const std::optional<std::string> text = files_.Read(PROC_STAT);
  if (!text) return std::nullopt;
  try {
    return ParseProcessorStatistics(*text);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// A failed reading leaves start_ empty, as if Start had not been called. A second call replaces
// the first and begins a new span.
void TNoiseProbe::Start() { start_ = ReadStatistics(); }

// Needs start_ to be set; both callers test it first. lookedAt is an output and is reset here.
std::vector<std::pair<uint32_t, double>> TNoiseProbe::BusyProcessors(const TProcessorStatistics& end,
                                                                      std::size_t& lookedAt) const {
  std::vector<std::pair<uint32_t, double>> busy;
  lookedAt = 0;
  for (const TProcessorTimes& endTimes : end.processors) {
    // Without a pinned processor the optional is empty and equals no entry, so every processor is
    // a candidate.
    if (endTimes.processor == benchmarkProcessor_) continue;
    const TProcessorTimes* startTimes = Find(*start_, *endTimes.processor);
    // A processor that came online after Start has no earlier counters to subtract, and is neither
    // judged nor counted.
    if (startTimes == nullptr) continue;
    ++lookedAt;
    const TProcessorTimes run = Difference(endTimes, *startTimes);
    // With 300 busy, 600 idle and 100 stolen ticks the share is 0.3, above the default threshold
    // of 0.25. Stolen ticks enlarge the total but do not count as busy.
    const double share = Share(run.busy, run.Total());
    if (share > thresholds_.busyShare) busy.emplace_back(*endTimes.processor, share);
  }
  std::stable_sort(busy.begin(), busy.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return busy;
}

std::optional<double> TNoiseProbe::LoadAverage() const {
  const std::optional<std::string> loadavg = files_.Read(PROC_LOADAVG);
  if (!loadavg) return std::nullopt;
  std::istringstream fields(*loadavg);
  double oneMinute = 0;
  if (!(fields >> oneMinute)) return std::nullopt;
  return oneMinute;
}

TRunConditions TNoiseProbe::Conditions() const {
  TRunConditions conditions;
  conditions.loadAverage = LoadAverage();
  // If either reading is missing, busyProcessors stays empty, which differs from 0: nothing was
  // measured, as opposed to no processor found busy.
  if (start_)
    if (const std::optional<TProcessorStatistics> end = ReadStatistics())
      conditions.busyProcessors = BusyProcessors(*end, conditions.otherProcessors).size();
  return conditions;
}

std::vector<TNoiseWarning> TNoiseProbe::Finish() const {
  std::vector<TNoiseWarning> warnings;

  // Machines without frequency scaling (most virtual ones) have no governor.
  const uint32_t governed = benchmarkProcessor_.value_or(0);
  if (const std::optional<std::string> governor = files_.Read(GovernorPath(governed))) {
    const std::string name = Trimmed(*governor);
    if (!name.empty() && name != "performance")
      warnings.push_back({"governor",
                          "the frequency governor of cpu" + std::to_string(governed) + " is \"" + name +
                              "\", not \"performance\": the clock may change during the run",
                          0});
  }

  const std::optional<TProcessorStatistics> end = ReadStatistics();
  // Busy processors and steal are differences, so both need the two readings; the governor, load
  // and build checks do not.
  if (start_ && end) {
    std::size_t lookedAt = 0;
    const std::vector<std::pair<uint32_t, double>> busy = BusyProcessors(*end, lookedAt);
    if (!busy.empty()) {
      std::string list;
      for (const auto& [processor, share] : busy)
        list += (list.empty() ? "" : ", ") + ProcessorName(processor) + " " + Percent(share);
      warnings.push_back({"busy processors",
                          std::to_string(busy.size()) + " other processor" + (busy.size() == 1 ? " was" : "s were") +
                              " busy during the run (share of the run not idle): " + list,
                          static_cast<double>(busy.size())});
    }

    const TProcessorTimes all = Difference(end->all, start_->all);
    const double allSteal = Share(all.steal, all.Total());
    std::optional<double> ownSteal;
    if (benchmarkProcessor_) {
      const TProcessorTimes* startTimes = Find(*start_, *benchmarkProcessor_);
      const TProcessorTimes* endTimes = Find(*end, *benchmarkProcessor_);
      if (startTimes != nullptr && endTimes != nullptr) {
        const TProcessorTimes run = Difference(*endTimes, *startTimes);
        ownSteal = Share(run.steal, run.Total());
      }
    }
    // The larger share decides, because an average over the machine can hide a loss on the pinned
    // processor: 8 % stolen from one of 16 equally counted processors is only 0.5 % overall, under
    // the default 1 %.
    const double steal = std::max(allSteal, ownSteal.value_or(0));
    // A share equal to the threshold already warns, while the busy and load tests need more than
    // theirs.
    if (steal >= thresholds_.stealShare) {
      std::string message = "the hypervisor stole ";
      if (ownSteal) message += Percent(*ownSteal) + " of " + ProcessorName(benchmarkProcessor_) + "'s time and ";
      message += Percent(allSteal) + " of all processors' time during the run";
      warnings.push_back({"steal", message, steal});
    }
  }

  // The average reaches back a minute, so after a shorter run it also reflects what ran before
  // Start.
  if (const std::optional<double> oneMinute = LoadAverage(); oneMinute && *oneMinute > thresholds_.loadAverage) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "the load average over the last minute is %.2f (the benchmark itself counts for 1)", *oneMinute);
    warnings.push_back({"load average", text, *oneMinute});
  }

  if (!build_.optimised)
    warnings.push_back({"build", "this is a debug build without optimisation: the harness's own code is slow", 0});
  if (build_.checked)
    warnings.push_back({"build", "this is the checked build (address and undefined-behaviour sanitizers): the "
                                 "harness's own code is slower than in the plain build",
                        0});
  return warnings;
}

}  // namespace quarvel::stats
