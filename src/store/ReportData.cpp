// The report page's data, gathered from a store: small whatever the store
// holds (per class and entry the ranking and a timeline of at most
// MAX_TIME_BUCKETS medians, per machine and entry one median), never every
// run.
#include <algorithm>
#include <cmath>
#include <map>

#include "candidates/CandidateNames.h"
#include "platform/IsoTime.h"
#include "stats/SampleStatistics.h"
#include "store/ReportPage.h"
#include "store/RunFacts.h"
#include "store/Timeline.h"
#include "sweep/SweepPlan.h"

namespace quarvel::store {
namespace {

using nlohmann::ordered_json;

// Figures on the page carry this many significant digits: more than any
// view shows, and a page a third of the size of full precision.
constexpr int SIGNIFICANT_DIGITS = 5;
// The page holds the latest sweep of each machine, and at most this many.
constexpr std::size_t SWEEPS_SHOWN = 40;

// Scales the value so that its fifth significant digit lands in the ones place, rounds, and scales
// back. For 1234.567 the scale is 10, and 12345.67 becomes 12346, then 1234.6; for 0.00123456 the
// scale is 10000000 and the result 0.0012346.
double Rounded(double value) {
  // Zero has no logarithm, and an infinity or NaN has no digits to round.
  if (value == 0 || !std::isfinite(value)) return value;
  const double scale = std::pow(10.0, SIGNIFICANT_DIGITS - 1 - static_cast<int>(std::floor(std::log10(std::abs(value)))));
  return std::round(value * scale) / scale;
}

// Null keeps a missing figure apart from a real zero.
ordered_json RoundedOrNull(const std::optional<double>& value) {
  return value ? ordered_json(Rounded(*value)) : ordered_json(nullptr);
}

// Takes the last character as the copy when AlgorithmOf gives a shorter name than the entry, and
// empty text when it gives the whole name. If it cuts "abc3" to "abc", the copy is "3".
std::string CopyOf(const std::string& entry) {
  const std::string_view algorithm = AlgorithmOf(entry);
  return algorithm.size() < entry.size() ? entry.substr(entry.size() - 1) : "";
}

ordered_json OptionalJson(const std::optional<std::int64_t>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

// Low and high are the bounds of the gigabytes per second; of the time per call and the share only
// the median is written. A contestant without a failure gets null there, not empty text.
ordered_json SweepJson(const TStoredSweep& stored) {
  const TSweepFigures& figures = stored.figures;
  ordered_json sweep;
  sweep["id"] = stored.id;
  sweep["machine"] = stored.machineId;
  sweep["run_time"] = stored.runTime;
  sweep["version"] = stored.version;
  sweep["source_file"] = stored.sourceFile;
  sweep["repetitions"] = figures.repetitions;
  sweep["read_loop_loads"] = figures.readLoopLoads;
  sweep["cold_bytes"] = OptionalJson(figures.coldBytes);
  sweep["last_level_cache_bytes"] = OptionalJson(figures.lastLevelCacheBytes);
  sweep["contestants"] = ordered_json::array();
  for (const TSweepContestantFigures& contestant : figures.contestants) {
    ordered_json cells = ordered_json::array();
    for (const TSweepCell& cell : contestant.cells)
      cells.push_back({{"size", cell.sizeBytes},
                       {"kind", cell.kind},
                       {"state", cell.state},
                       {"gbps", cell.gigabytesPerSecond.median},
                       {"low", cell.gigabytesPerSecond.low},
                       {"high", cell.gigabytesPerSecond.high},
                       {"ns", cell.nsPerCall.median},
                       {"share", cell.shareOfReadBandwidth ? ordered_json(cell.shareOfReadBandwidth->median)
                                                           : ordered_json(nullptr)}});
    sweep["contestants"].push_back({{"name", contestant.name},
                                    {"role", contestant.role},
                                    {"failure", contestant.failure.empty() ? ordered_json(nullptr)
                                                                           : ordered_json(contestant.failure)},
                                    {"cells", std::move(cells)}});
  }
  return sweep;
}

// The caller sets leftOut by the list the entry came from. A missing rank or ratio is written as
// null, so each entry has the same keys.
ordered_json BoardEntryJson(const TRankedEntry& entry, bool leftOut) {
  return {{"name", entry.name},
          {"rank", entry.rank ? ordered_json(*entry.rank) : ordered_json(nullptr)},
          {"machines", entry.machines},
          {"ratio", RoundedOrNull(entry.ratio)},
          {"low", RoundedOrNull(entry.ratioLow)},
          {"high", RoundedOrNull(entry.ratioHigh)},
          {"runs", entry.runs},
          {"noisy_runs", entry.noisyRuns},
          {"failed_validation_machines", entry.failedValidations},
          {"failed_benchmark_machines", entry.failedBenchmarks},
          {"left_out", leftOut}};
}

}  // namespace

// Machines, samples and verdicts are read once and shared, so the leaderboards, machine medians
// and timelines rest on the same figures. Entries must be numbered before the machine figures and
// timelines are built, as both refer to them by number.
ordered_json CollectReportData(TResultsStore& store, TClassBy by, TFigureKind figure, const std::string& storeName) {
  const std::vector<TStoredMachine> machines = store.Machines();
  const std::vector<TFigureSample> samples = store.Figures(figure);
  const std::vector<TMachineVerdict> verdicts = store.Verdicts();

  // An ordered_json keeps its keys in the order they are added, so the order of the steps below is
  // the order of the output.
  ordered_json data;
  data["generated"] = platform::LocalDateTimeIso8601();
  data["store"] = storeName;
  data["by"] = by == TClassBy::Processor ? "processor" : "target";
  data["figure"] = FigureKindName(figure);
  data["figure_kinds"] = ordered_json::array();
  for (const TFigureKind kind : store.FigureKinds()) data["figure_kinds"].push_back(FigureKindName(kind));
  data["machines"] = ordered_json::array();
  for (const TStoredMachine& machine : machines)
    data["machines"].push_back({{"id", machine.id},
                                {"name", machine.DisplayName()},
                                {"label", machine.label},
                                {"processor_class", machine.processorClass},
                                {"target", machine.targetClass},
                                {"cpu", machine.cpuName},
                                {"validation_runs", machine.validationRuns},
                                {"benchmark_runs", machine.benchmarkRuns},
                                {"sweeps", machine.sweeps},
                                {"first_run", machine.firstRun},
                                {"last_run", machine.lastRun}});

  // Every entry once, so that the rest of the data names entries by number.
  std::map<std::string, std::size_t> entryIds;
  // The zero is a placeholder. Numbers are given once all names are in the map, so they follow the
  // names' order: samples of b, a and c give a 0, b 1 and c 2.
  for (const TFigureSample& sample : samples) entryIds.emplace(sample.entry, 0);
  data["entries"] = ordered_json::array();
  for (auto& [name, id] : entryIds) {
    // Taken before the push, the size is the very index the entry is about to get in the array.
    id = data["entries"].size();
    data["entries"].push_back({{"name", name}, {"algorithm", std::string(AlgorithmOf(name))}, {"copy", CopyOf(name)}});
  }

  data["leaderboards"] = ordered_json::array();
  // Asks for all classes with failed entries left out. Each entry is then in just one of the
  // ranking's two lists; with the last value true, failed ones would be in both and be written
  // twice by the loops below.
  for (const TClassRanking& ranking : RankClasses(machines, samples, verdicts, store.FailedBenchmarks(), {by, {}, false})) {
    ordered_json board;
    board["class"] = ranking.className;
    board["machines"] = ranking.machineIds;
    board["leader"] = ranking.leader;
    board["entries"] = ordered_json::array();
    for (const TRankedEntry& entry : ranking.entries) board["entries"].push_back(BoardEntryJson(entry, false));
    // Board entries carry their name and not a number, because an entry known only from a failure
    // has no sample and so no number.
    for (const TRankedEntry& entry : ranking.failed) board["entries"].push_back(BoardEntryJson(entry, true));
    data["leaderboards"].push_back(std::move(board));
  }

  // Per machine and entry: the median, the runs and the noisy runs.
  struct TMachineEntry {
    std::vector<double> figures;
    int noisy = 0;
  };
  std::map<std::int64_t, std::map<std::size_t, TMachineEntry>> byMachine;
  for (const TFigureSample& sample : samples) {
    // The lookup cannot miss, since the numbers were made from these same samples.
    TMachineEntry& cell = byMachine[sample.machineId][entryIds.at(sample.entry)];
    cell.figures.push_back(sample.figure);
    cell.noisy += sample.noisyRuns;
  }
  data["machine_figures"] = ordered_json::array();
  for (const auto& [machineId, entries] : byMachine) {
    ordered_json rows = ordered_json::array();
    // Rows are arrays read by position: entry number, rounded median, count of samples, noisy
    // runs. Changing the order changes the meaning for whoever reads the page data.
    for (const auto& [entry, cell] : entries)
      rows.push_back({entry, Rounded(stats::Median(cell.figures)), cell.figures.size(), cell.noisy});
    data["machine_figures"].push_back({{"machine", machineId}, {"figures", std::move(rows)}});
  }

  data["timelines"] = ordered_json::array();
  for (const TClassTimeline& timeline : ClassTimelines(machines, samples, by)) {
    ordered_json starts = ordered_json::array();
    for (const std::int64_t start : timeline.starts) starts.push_back(UtcIsoText(start));
    ordered_json series = ordered_json::array();
    for (const TTimelineSeries& line : timeline.series) {
      ordered_json values = ordered_json::array();
      // A missing value becomes null and is not skipped, so each later value keeps its position in
      // the series.
      for (const std::optional<double>& value : line.values) values.push_back(RoundedOrNull(value));
      // Throws std::out_of_range if a timeline names an entry that has no sample.
      series.push_back({{"entry", entryIds.at(line.entry)},
                        {"values", std::move(values)},
                        {"change", line.change ? ordered_json({{"at", line.change->at}, {"step", Rounded(line.change->step)}})
                                               : ordered_json(nullptr)}});
    }
    // There are 86400 seconds in a day, so buckets of 604800 seconds are written as 7.
    data["timelines"].push_back({{"class", timeline.className},
                                 {"bucket_days", timeline.bucketSeconds / 86400},
                                 {"starts", std::move(starts)},
                                 {"series", std::move(series)}});
  }

  // Per machine, the number of entries with a verdict and the names of those that failed. A
  // machine without verdicts does not appear in the list at all.
  std::map<std::int64_t, std::pair<int, std::vector<std::string>>> validation;
  for (const TMachineVerdict& verdict : verdicts) {
    // A machine met for the first time starts at zero entries and no failures. The names are bound
    // by reference, so the changes below reach the map.
    auto& [entries, failed] = validation[verdict.machineId];
    ++entries;
    if (verdict.failed) failed.push_back(verdict.entry);
  }
  data["validation"] = ordered_json::array();
  for (const auto& [machineId, status] : validation)
    data["validation"].push_back({{"machine", machineId}, {"entries", status.first}, {"failed", status.second}});
  data["sweep_kinds"] = ordered_json::array();
  for (const sweep::TPatternKind kind : sweep::PATTERN_KINDS) data["sweep_kinds"].push_back(sweep::KindName(kind));
  data["sweep_states"] = ordered_json::array();
  for (const sweep::TTextState state : sweep::TEXT_STATES) data["sweep_states"].push_back(sweep::StateName(state));
  // The latest sweep of each machine, oldest first.
  const std::vector<TStoredSweep> sweeps = store.Sweeps();
  std::map<std::int64_t, std::size_t> latest;
  // A later index replaces an earlier one, which finds the latest sweep only because the store
  // lists them from old to new. Sweeps of machines 1, 2, 1 leave index 2 for machine 1 and index 1
  // for machine 2.
  for (std::size_t i = 0; i < sweeps.size(); ++i) latest[sweeps[i].machineId] = i;
  std::vector<std::size_t> shown;
  for (const auto& [machine, index] : latest) shown.push_back(index);
  // The map yields the indexes by machine id; sorting puts them back in the store's order, in the
  // example from 2, 1 to 1, 2. The cut below needs this, as it drops from the front.
  std::sort(shown.begin(), shown.end());
  // With 43 machines the three oldest of these sweeps go. Without the test, a shorter list would
  // make the end of the range lie before its beginning.
  if (shown.size() > SWEEPS_SHOWN) shown.erase(shown.begin(), shown.end() - SWEEPS_SHOWN);
  data["sweeps"] = ordered_json::array();
  for (const std::size_t index : shown) data["sweeps"].push_back(SweepJson(sweeps[index]));
  data["sections"] = {"leaderboard", "history", "machine", "copies", "sweep", "machines", "validation"};
  return data;
}

}  // namespace quarvel::store
