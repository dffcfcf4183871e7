/*
 * Reduces raw samples from many machines to one ordered table of entries per class. RankClasses
 * maps each machine to its class, files the samples and failed verdicts under that class, then
 * works class by class: samples become medians, medians become ratios to the machine's best, and
 * the ratios are averaged over the machines. Sorted maps carry the data between these steps, so
 * classes, machines and tied entries follow their keys, not the input order.
 */
#include "store/Ranking.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "stats/SampleStatistics.h"

namespace quarvel::store {
namespace {

// The figures of one machine: per entry its samples.
using TMachineFigures = std::map<std::string, std::vector<double>>;

}  // namespace

std::string ClassOf(const TStoredMachine& machine, TClassBy by) {
  return by == TClassBy::Processor ? machine.processorClass : machine.targetClass;
}

std::vector<TClassRanking> RankClasses(const std::vector<TStoredMachine>& machines,
                                       const std::vector<TFigureSample>& samples,
                                       const std::vector<TMachineVerdict>& verdicts, TClassBy by,
                                       const std::string& onlyClass) {
  std::unordered_map<std::int64_t, std::string> classOfMachine;
  for (const TStoredMachine& machine : machines) classOfMachine[machine.id] = ClassOf(machine, by);
  // Drops samples and verdicts whose machine is not in the machines list. It must be asked before
  // the [] lookups below, which would add an empty class for an unknown id.
  const auto wanted = [&](std::int64_t machineId) {
    const auto found = classOfMachine.find(machineId);
    return found != classOfMachine.end() && (onlyClass.empty() || found->second == onlyClass);
  };

  // class -> machine -> entry -> samples
  std::map<std::string, std::map<std::int64_t, TMachineFigures>> figures;
  for (const TFigureSample& sample : samples)
    if (wanted(sample.machineId))
      figures[classOfMachine[sample.machineId]][sample.machineId][sample.entry].push_back(sample.figure);
  std::map<std::string, std::map<std::string, int>> failures;  // class -> entry -> machines
  for (const TMachineVerdict& verdict : verdicts)
    if (verdict.failed && wanted(verdict.machineId)) ++failures[classOfMachine[verdict.machineId]][verdict.entry];

  std::vector<TClassRanking> rankings;
  for (auto& [className, byMachine] : figures) {
    TClassRanking ranking;
    ranking.className = className;
    std::map<std::string, std::vector<double>> logRatios;  // entry -> one per machine
    for (auto& [machineId, entries] : byMachine) {
      ranking.machineIds.push_back(machineId);
      std::map<std::string, double> medians;
      double best = INFINITY;
      for (auto& [entry, values] : entries) {
        medians[entry] = stats::Median(values);
        best = std::min(best, medians[entry]);
      }
      // Adding logs multiplies ratios. Medians 10 and 20 on one machine give ratios 1 and 2,
      // medians 30 and 15 on the next give 2 and 1; each entry's logs then sum to ln 2, and exp(ln
      // 2 / 2) is 1.414 for both.
      for (const auto& [entry, median] : medians) logRatios[entry].push_back(std::log(median / best));
    }
    const std::size_t machineCount = ranking.machineIds.size();
    std::vector<TRankedEntry> ranked, partial;
    for (const auto& [entry, logs] : logRatios) {
      TRankedEntry item;
      item.name = entry;
      item.machines = static_cast<int>(logs.size());
      if (const auto failed = failures[className].find(entry); failed != failures[className].end())
        item.failedValidations = failed->second;
      // An entry adds at most one ratio per machine, so equal counts mean that no machine with
      // figures lacks it.
      if (logs.size() == machineCount) {
        double sum = 0;
        for (const double value : logs) sum += value;
        item.geometricMeanRatio = std::exp(sum / static_cast<double>(logs.size()));
        ranked.push_back(std::move(item));
      } else {
        partial.push_back(std::move(item));
      }
    }
    // Stable, so equal ratios keep the name order of logRatios, though they still get different
    // ranks. The dereferences rely on ranked holding only entries with a mean.
    std::stable_sort(ranked.begin(), ranked.end(), [](const TRankedEntry& a, const TRankedEntry& b) {
      return *a.geometricMeanRatio < *b.geometricMeanRatio;
    });
    for (std::size_t i = 0; i < ranked.size(); ++i) ranked[i].rank = static_cast<int>(i) + 1;
    std::stable_sort(partial.begin(), partial.end(),
                     [](const TRankedEntry& a, const TRankedEntry& b) { return a.machines > b.machines; });
    ranking.entries = std::move(ranked);
    ranking.entries.insert(ranking.entries.end(), partial.begin(), partial.end());
    rankings.push_back(std::move(ranking));
  }
  return rankings;
}

}  // namespace quarvel::store
