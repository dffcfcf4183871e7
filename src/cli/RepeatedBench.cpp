#include "cli/RepeatedBench.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "cli/ProgramText.h"
#include "platform/PinnedThreads.h"
#include "stats/RankGroups.h"
#include "stats/SampleStatistics.h"
#include "stats/ShuffledOrder.h"
#include "stats/SystemFiles.h"

namespace quarvel::cli {
namespace {

using nlohmann::ordered_json;


ordered_json SummaryJson(const stats::TSampleSummary& summary) {
  ordered_json json;
  json["median"] = summary.median;
  json["minimum"] = summary.minimum;
  json["maximum"] = summary.maximum;
  json["median_absolute_deviation"] = summary.medianAbsoluteDeviation;
  json["interval_low"] = summary.interval.low;
  json["interval_high"] = summary.interval.high;
  json["interval_coverage"] = summary.interval.coverage;
  return json;
}

struct TSummaries {
  stats::TSampleSummary total, sub1, sub2;  // by the chosen clock
  stats::TSampleSummary wall, thread;       // both workloads by each clock
  std::vector<double> samples;              // the chosen clock's totals
};

TSummaries Summaries(const TRepeatedEntry& result, TBenchClock clock) {
  TSummaries summaries;
  std::vector<double> sub1, sub2, wall, thread;
  for (const TPrecisionTiming& timing : result.timings) {
    const TPerCallTimes& chosen = clock == TBenchClock::bcThread ? timing.thread : timing.wall;
    summaries.samples.push_back(chosen.total);
    sub1.push_back(chosen.sub1);
    sub2.push_back(chosen.sub2);
    wall.push_back(timing.wall.total);
    thread.push_back(timing.thread.total);
  }
  summaries.total = stats::Summarize(summaries.samples);
  summaries.sub1 = stats::Summarize(sub1);
  summaries.sub2 = stats::Summarize(sub2);
  summaries.wall = stats::Summarize(wall);
  summaries.thread = stats::Summarize(thread);
  return summaries;
}

const char* ClockName(TBenchClock clock) { return clock == TBenchClock::bcThread ? "thread" : "wall"; }

}  // namespace

TRepeatedEntry BuiltInRepeatedEntry(const TCandidateUnderTest& entry, std::size_t index, const TPrecisionPasses& passes) {
  TRepeatedEntry repeated;
  repeated.index = index;
  repeated.name = entry.name;
  repeated.alignmentDigit = AlignmentDigit(entry.function);
  repeated.timeOnce = [function = entry.function, passes](bool firstVisit) {
    // Unrecorded: brings the candidate's code, the table and the branch
    // history into the state every later run finds them in.
    if (firstVisit) TimeWorkloadsOnce(function, passes);
    return TimeWorkloadsOnce(function, passes);
  };
  return repeated;
}

void RunRepetitions(std::vector<TRepeatedEntry>& entries, unsigned repetitions, uint64_t seed, TProgress& progress) {
  stats::TShuffledOrder shuffle(seed);
  const std::size_t total = static_cast<std::size_t>(repetitions) * entries.size();
  std::size_t done = 0;
  for (unsigned repetition = 0; repetition < repetitions; ++repetition) {
    for (std::size_t position : shuffle.Next(entries.size())) {
      TRepeatedEntry& entry = entries[position];
      progress.Show(done++, total,
                    entry.name + " (repetition " + std::to_string(repetition + 1) + " of " +
                        std::to_string(repetitions) + ")");
      if (entry.failure || entry.skipReason) continue;
      TPrecisionTiming timing = entry.timeOnce(repetition == 0);
      if (timing.failed) {
        entry.failure = timing.failure;
        continue;
      }
      entry.timings.push_back(timing);
    }
  }
  progress.Finish();
}

TResultTable RepeatedResultTable(const std::vector<TRepeatedEntry>& results, const TRepeatedBenchOptions& options) {
  std::vector<TSummaries> summaries(results.size());
  std::vector<stats::TRankedEntry> ranked;
  std::vector<std::size_t> rankedResult;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (results[i].failure || results[i].skipReason) continue;
    summaries[i] = Summaries(results[i], options.clock);
    ranked.push_back({summaries[i].total.median, summaries[i].total.interval});
    rankedResult.push_back(i);
  }
  const std::vector<stats::TRankGroup> groups = stats::RankGroups(ranked);

  TResultTable table;
  table.kind = "benchmark";
  // The text form shows rounded figures (the "text" members), CSV and JSON
  // every digit.
  table.columns = {
      {"/rank", "rank", "rank", true},
      {"/index", "index", "index", true},
      {"/name", "name", "name"},
      {"/alignment_digit", "alignment_digit", "digit"},
      {"/text/median", "", "median ns", true},
      {"/text/interval", "", "interval of the median", true},
      {"/text/mad", "", "MAD", true},
      {"/text/minimum", "", "min", true},
      {"/text/maximum", "", "max", true},
      {"/text/sub1", "", "SubBench1 ns", true},
      {"/text/sub2", "", "SubBench2 ns", true},
      {"/time_per_call_ns/median", "median_ns", ""},
      {"/time_per_call_ns/interval_low", "interval_low_ns", ""},
      {"/time_per_call_ns/interval_high", "interval_high_ns", ""},
      {"/time_per_call_ns/interval_coverage", "interval_coverage", ""},
      {"/time_per_call_ns/median_absolute_deviation", "mad_ns", ""},
      {"/time_per_call_ns/minimum", "min_ns", ""},
      {"/time_per_call_ns/maximum", "max_ns", ""},
      {"/sub_benchmark_1_ns/median", "sub_benchmark_1_median_ns", ""},
      {"/sub_benchmark_2_ns/median", "sub_benchmark_2_median_ns", ""},
      {"/repetitions", "repetitions", ""},
      {"/failed", "failed", "failed"},
      {"/note", "note", ""},
  };
  const auto addRow = [&](std::size_t i, std::optional<std::size_t> rank) {
    const TRepeatedEntry& result = results[i];
    ordered_json row;
    row["rank"] = rank ? ordered_json(*rank) : ordered_json(nullptr);
    row["index"] = result.index ? ordered_json(*result.index) : ordered_json(nullptr);
    row["name"] = result.name;
    row["alignment_digit"] = std::string(1, result.alignmentDigit);
    row["failed"] = result.failure.has_value();
    std::vector<std::string> notes;
    if (result.skipReason) {
      row["note"] = "skipped: " + *result.skipReason;
      notes.push_back("skipped: " + *result.skipReason);
    } else if (result.failure) {
      row["failure"] = *result.failure;
      row["note"] = *result.failure;
      notes.push_back("failed: " + *result.failure);
    } else {
      const TSummaries& summary = summaries[i];
      row["repetitions"] = summary.samples.size();
      row["time_per_call_ns"] = SummaryJson(summary.total);
      row["sub_benchmark_1_ns"] = SummaryJson(summary.sub1);
      row["sub_benchmark_2_ns"] = SummaryJson(summary.sub2);
      row["wall_time_per_call_ns"] = SummaryJson(summary.wall);
      row["thread_time_per_call_ns"] = SummaryJson(summary.thread);
      row["samples_ns"] = summary.samples;
      row["text"] = {{"median", Fixed(summary.total.median, 3)},
                     {"interval", Fixed(summary.total.interval.low, 3) + " - " + Fixed(summary.total.interval.high, 3)},
                     {"mad", Fixed(summary.total.medianAbsoluteDeviation, 3)},
                     {"minimum", Fixed(summary.total.minimum, 3)},
                     {"maximum", Fixed(summary.total.maximum, 3)},
                     {"sub1", Fixed(summary.sub1.median, 3)},
                     {"sub2", Fixed(summary.sub2.median, 3)}};
    }
    table.AddRow(std::move(row), std::move(notes));
  };
  for (std::size_t group = 0; group < groups.size(); ++group)
    for (std::size_t member : groups[group].members) addRow(rankedResult[member], group + 1);
  for (std::size_t i = 0; i < results.size(); ++i)
    if (results[i].failure) addRow(i, std::nullopt);
  for (std::size_t i = 0; i < results.size(); ++i)
    if (results[i].skipReason) addRow(i, std::nullopt);

  std::size_t shared = 0;
  for (const stats::TRankGroup& group : groups)
    if (group.members.size() > 1) shared += group.members.size();
  const double coverage = ranked.empty() ? 0 : summaries[rankedResult[0]].total.interval.coverage;
  table.summary.push_back(std::to_string(options.repetitions) + " repetitions, each in a fresh shuffled order; seed " +
                          std::to_string(options.seed) + " (--seed " + std::to_string(options.seed) +
                          " repeats the orders)");
  table.summary.push_back(std::string(options.clock == TBenchClock::bcThread
                                          ? "processor time of the benchmark thread"
                                          : "wall-clock time") +
                          " per call in nanoseconds over both workloads (lower is faster); the interval holds "
                          "the true median with " + Fixed(coverage * 100, 1) + " % probability");
  table.summary.push_back(std::to_string(groups.size()) + " rank groups for " + std::to_string(ranked.size()) +
                          " entries: entries whose intervals overlap share a rank, indistinguishable on this "
                          "machine (" + std::to_string(shared) + " entries share their rank)");
  table.context["repetitions"] = options.repetitions;
  table.context["seed"] = options.seed;
  table.context["clock"] = ClockName(options.clock);
  table.context["rank_groups"] = groups.size();
  return table;
}

TWatchedRun RunPinnedAndWatched(const std::function<void()>& work) {
  TWatchedRun run;
  const platform::TThreadPin pin;
  if (pin.Pinned()) run.processor = pin.Processor();
  const stats::TRealSystemFiles files;
  stats::TNoiseProbe probe(files, run.processor, stats::ThisBuild());
  probe.Start();
  work();
  run.warnings = probe.Finish();
  return run;
}

void AddNoiseWarnings(TResultTable& table, const TWatchedRun& run) {
  table.context["benchmark_processor"] = run.processor ? ordered_json(*run.processor) : ordered_json(nullptr);
  ordered_json list = ordered_json::array();
  for (const stats::TNoiseWarning& warning : run.warnings) {
    list.push_back({{"kind", warning.kind}, {"message", warning.message}, {"size", warning.size}});
    std::cerr << PROGRAM_NAME << ": warning: " << warning.message << '\n';
    table.summary.push_back("warning: " + warning.message);
  }
  table.context["noise_warnings"] = std::move(list);
}

}  // namespace quarvel::cli
