/*
 * Sorts figures and failures into classes of machines and ranks the entries of each class by a fit
 * in logarithms. RankClasses fills one TClassFigures per class, and RankClass then reduces each to
 * medians, keeps the largest connected part, fits it and orders the entries. The failure counts
 * must be complete before RankClass starts, because they decide which figures enter the fit.
 */
#include "store/Ranking.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

#include "stats/SampleStatistics.h"

namespace quarvel::store {
namespace {

// The fit stops once no level or speed moves by more than this (in logs),
// or after this many rounds.
constexpr double FIT_TOLERANCE = 1e-13;
// Reaching this limit raises no error; the values of the last round are used.
constexpr int FIT_ROUNDS = 10000;

// One entry's median on one machine, in logs.
struct TObservation {
  // Both are positions in the levels and speeds vectors, not ids from the store.
  std::size_t machine;
  std::size_t entry;
  double logMedian;
};

// What a class holds before it is ranked: per machine and entry the runs'
// figures, and the entries' counts.
struct TClassFigures {
  // Ordered maps make the walk over machines and entries, and so the numbering in RankClass, the
  // same for the same data.
  std::map<std::int64_t, std::map<std::string, std::vector<double>>> byMachine;
  std::map<std::string, TRankedEntry> entries;
};

// The observations' connected parts (machines and entries joined by a
// figure); the part with the most observations, as a flag per observation.
std::vector<bool> LargestConnectedPart(const std::vector<TObservation>& observations, std::size_t machines,
                                       std::size_t entries) {
  // A union-find over one row of nodes, machines first and entries after them: with 2 machines,
  // entry 1 is node 3. Speeds can be compared only within one part, since nothing ties the levels
  // of separate parts together.
  std::vector<std::size_t> parent(machines + entries);
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&parent](std::size_t node) {
    while (parent[node] != node) node = parent[node] = parent[parent[node]];
    return node;
  };
  for (const TObservation& o : observations) parent[root(o.machine)] = root(machines + o.entry);
  std::unordered_map<std::size_t, std::size_t> sizes;
  for (const TObservation& o : observations) ++sizes[root(o.machine)];
  std::size_t largest = 0, largestSize = 0;
  // An unordered map has no fixed order, so parts of equal size are decided by the lower root
  // number.
  for (const auto& [part, size] : sizes)
    if (size > largestSize || (size == largestSize && part < largest)) largest = part, largestSize = size;
  std::vector<bool> inside(observations.size());
  for (std::size_t i = 0; i < observations.size(); ++i) inside[i] = root(observations[i].machine) == largest;
  return inside;
}

// The least-squares levels of the machines and speeds of the entries, by
// turns: each level the mean of its figures less their speeds, each speed
// the mean of its figures less their levels.
void FitLevelsAndSpeeds(const std::vector<TObservation>& observations, std::vector<double>& levels,
                        std::vector<double>& speeds) {
  // Adding a constant to all levels and taking it from all speeds fits equally well, so only
  // differences of speeds mean anything. If one machine has logs 2.0 for A and 2.2 for B, the
  // speeds end 0.2 apart, a ratio of exp(0.2) or about 1.22.
  std::vector<double> sums;
  std::vector<int> counts;
  const auto meanOf = [&](std::vector<double>& target, bool byMachine) {
    sums.assign(target.size(), 0);
    counts.assign(target.size(), 0);
    for (const TObservation& o : observations) {
      const std::size_t at = byMachine ? o.machine : o.entry;
      sums[at] += o.logMedian - (byMachine ? speeds[o.entry] : levels[o.machine]);
      ++counts[at];
    }
    double moved = 0;
    for (std::size_t i = 0; i < target.size(); ++i) {
      // Machines and entries outside the fitted part have no observations; skipping them avoids a
      // division by zero and leaves their value as it was.
      if (counts[i] == 0) continue;
      const double value = sums[i] / counts[i];
      moved = std::max(moved, std::abs(value - target[i]));
      target[i] = value;
    }
    return moved;
  };
  for (int round = 0; round < FIT_ROUNDS; ++round) {
    const double moved = std::max(meanOf(levels, true), meanOf(speeds, false));
    if (round > 0 && moved < FIT_TOLERANCE) break;
  }
}

TClassRanking RankClass(const std::string& className, TClassFigures& figures, bool includeFailed) {
  TClassRanking ranking;
  ranking.className = className;
  std::vector<std::string> names;
  std::unordered_map<std::string, std::size_t> entryIndex;
  std::vector<TObservation> observations;
  std::vector<std::int64_t> machineOf;
  for (auto& [machineId, entries] : figures.byMachine) {
    ranking.machineIds.push_back(machineId);
    const std::size_t machine = machineOf.size();
    machineOf.push_back(machineId);
    for (auto& [name, values] : entries) {
      TRankedEntry& entry = figures.entries[name];
      // Counted before the skip below, so an entry left out for failing still tells how many
      // machines measured it. Its figures neither shift the fit nor connect machines.
      ++entry.machines;
      if (entry.Failed() && !includeFailed) continue;
      const auto [found, added] = entryIndex.emplace(name, names.size());
      if (added) names.push_back(name);
      // The logarithm needs a median above zero.
      observations.push_back({machine, found->second, std::log(stats::Median(values))});
    }
  }
  const std::vector<bool> inside = LargestConnectedPart(observations, machineOf.size(), names.size());
  std::vector<TObservation> fitted;
  for (std::size_t i = 0; i < observations.size(); ++i)
    if (inside[i]) fitted.push_back(observations[i]);
  std::vector<double> levels(machineOf.size(), 0), speeds(names.size(), 0);
  FitLevelsAndSpeeds(fitted, levels, speeds);

  // Entries outside the fitted part still hold the initial speed 0, which must not compete for the
  // lead.
  std::vector<bool> ranked(names.size(), false);
  for (const TObservation& o : fitted) ranked[o.entry] = true;
  std::optional<std::size_t> leader;
  for (std::size_t e = 0; e < names.size(); ++e)
    if (ranked[e] && (!leader || speeds[e] < speeds[*leader] || (speeds[e] == speeds[*leader] && names[e] < names[*leader])))
      leader = e;
  if (leader) {
    ranking.leader = names[*leader];
    std::vector<std::optional<double>> leaderOn(machineOf.size());
    for (const TObservation& o : fitted)
      if (o.entry == *leader) leaderOn[o.machine] = o.logMedian;
    for (const TObservation& o : fitted) {
      TRankedEntry& entry = figures.entries[names[o.entry]];
      // Where the leader was not measured, its log median is estimated: level 3.0 and leader speed
      // -0.1 give 2.9, so an entry at 3.1 there has the ratio exp(0.2), about 1.22.
      const double base = leaderOn[o.machine].value_or(levels[o.machine] + speeds[*leader]);
      const double onMachine = std::exp(o.logMedian - base);
      // The first machine sets both bounds, later ones widen them.
      entry.ratioLow = std::min(entry.ratioLow.value_or(onMachine), onMachine);
      entry.ratioHigh = std::max(entry.ratioHigh.value_or(onMachine), onMachine);
      entry.ratio = std::exp(speeds[o.entry] - speeds[*leader]);
    }
  }

  std::vector<TRankedEntry> rankedEntries, unranked;
  for (auto& [name, entry] : figures.entries) {
    entry.name = name;
    if (entry.Failed() && !includeFailed)
      ranking.failed.push_back(entry);
    else if (entry.ratio)
      rankedEntries.push_back(entry);
    else
      unranked.push_back(entry);
  }
  // The entries arrive by name from the map and the sort is stable, so equal ratios stay by name.
  // They still get different ranks.
  std::stable_sort(rankedEntries.begin(), rankedEntries.end(),
                   [](const TRankedEntry& a, const TRankedEntry& b) { return *a.ratio < *b.ratio; });
  for (std::size_t i = 0; i < rankedEntries.size(); ++i) rankedEntries[i].rank = static_cast<int>(i) + 1;
  std::stable_sort(unranked.begin(), unranked.end(),
                   [](const TRankedEntry& a, const TRankedEntry& b) { return a.machines > b.machines; });
  ranking.entries = std::move(rankedEntries);
  ranking.entries.insert(ranking.entries.end(), unranked.begin(), unranked.end());
  // Here a failed entry stands in both lists, and its copy in the second carries its rank and
  // ratio.
  if (includeFailed)
    for (const TRankedEntry& entry : ranking.entries)
      if (entry.Failed()) ranking.failed.push_back(entry);
  return ranking;
}

}  // namespace

std::string ClassOf(const TStoredMachine& machine, TClassBy by) {
  return by == TClassBy::Processor ? machine.processorClass : machine.targetClass;
}

std::vector<TClassRanking> RankClasses(const std::vector<TStoredMachine>& machines,
                                       const std::vector<TFigureSample>& samples,
                                       const std::vector<TMachineVerdict>& verdicts,
                                       const std::vector<TMachineVerdict>& failedBenchmarks,
                                       const TRankingRequest& request) {
  std::unordered_map<std::int64_t, std::string> classOfMachine;
  for (const TStoredMachine& machine : machines) classOfMachine[machine.id] = ClassOf(machine, request.by);
  // Gives null for an unknown machine or a class not asked for. The pointer leads into
  // classOfMachine, which must not change while it is in use.
  const auto classOf = [&](std::int64_t machineId) -> const std::string* {
    const auto found = classOfMachine.find(machineId);
    if (found == classOfMachine.end() || (!request.onlyClass.empty() && found->second != request.onlyClass))
      return nullptr;
    return &found->second;
  };

  std::map<std::string, TClassFigures> classes;
  for (const TFigureSample& sample : samples) {
    const std::string* name = classOf(sample.machineId);
    if (!name) continue;
    TClassFigures& figures = classes[*name];
    figures.byMachine[sample.machineId][sample.entry].push_back(sample.figure);
    TRankedEntry& entry = figures.entries[sample.entry];
    entry.runs += sample.runs;
    entry.noisyRuns += sample.noisyRuns;
  }
  // A failed benchmark creates its class when no figure did, so that class gets a ranking even if
  // nothing in it can be ranked.
  for (const TMachineVerdict& failed : failedBenchmarks)
    if (const std::string* name = classOf(failed.machineId))
      ++classes[*name].entries[failed.entry].failedBenchmarks;
  for (const TMachineVerdict& verdict : verdicts)
    if (const std::string* name = classOf(verdict.machineId); name && verdict.failed) {
      // Unlike above, a failed validation only adds to a class that exists already. This loop must
      // therefore follow the other two; a class with nothing but validations gets no ranking.
      const auto found = classes.find(*name);
      if (found != classes.end()) ++found->second.entries[verdict.entry].failedValidations;
    }

  std::vector<TClassRanking> rankings;
  for (auto& [name, figures] : classes) rankings.push_back(RankClass(name, figures, request.includeFailed));
  return rankings;
}

}  // namespace quarvel::store
