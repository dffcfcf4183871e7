// Rankings per class of machines. Per machine each entry's figure is the
// median over its runs there. The entries of a class are ranked by their
// ratio to the class's leader: the least-squares fit of
//   log(median of entry e on machine m) = level of m + speed of e
// over every figure of the class gives each entry one speed, and its ratio
// is exp(its speed - the leader's), the leader being the entry of the
// lowest speed (ratio 1). When every machine measured every entry this is
// the geometric mean over the machines of the entry's median over the
// leader's; an entry measured on some machines only is ranked all the
// same, with the number of its machines, through the entries it shares
// machines with. Lower is faster. Entries that failed (a validation or a
// benchmark) on a machine of the class are left out of the ranking unless
// asked for, and listed apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/ResultsStore.h"

namespace quarvel::store {

enum class TClassBy { Processor, Target };

struct TRankingRequest {
  TClassBy by = TClassBy::Processor;
  std::string onlyClass;       // empty: every class
  bool includeFailed = false;  // rank failed entries too (marked)
};

struct TRankedEntry {
  std::string name;
  // Nothing: not ranked (failed and left out, or sharing no machine with
  // the ranked entries, not even through others).
  std::optional<int> rank;
  int machines = 0;  // machines of the class that measured it
  std::optional<double> ratio;  // to the leader
  // The lowest and highest of its ratios on one machine (to the leader's
  // median there, or to the leader's fitted level where the leader was
  // not measured): how much the machines disagree.
  std::optional<double> ratioLow;
  std::optional<double> ratioHigh;
  int runs = 0;                // benchmark runs with a figure of it
  int noisyRuns = 0;           // of those, runs that warned of noise
  int failedValidations = 0;   // machines of the class on which it failed validation
  int failedBenchmarks = 0;    // machines of the class on which a benchmark of it failed
  bool Failed() const { return failedValidations > 0 || failedBenchmarks > 0; }
};

struct TClassRanking {
  std::string className;
  std::vector<std::int64_t> machineIds;  // the machines with figures, by id
  std::string leader;                    // empty when nothing is ranked
  // The ranked entries by rank (ties by name), then the unranked ones by
  // how many machines have them, each group by name.
  std::vector<TRankedEntry> entries;
  // Entries that failed on a machine of the class, by name: left out of
  // Entries unless the request includes them.
  std::vector<TRankedEntry> failed;
};

// The class of a machine under a grouping.
std::string ClassOf(const TStoredMachine& machine, TClassBy by);

// The rankings of every class (by name), or of the one the request names.
// Samples: every run's figure, or per machine and entry their median.
// FailedBenchmarks: per machine the entries with a failed benchmark run.
std::vector<TClassRanking> RankClasses(const std::vector<TStoredMachine>& machines,
                                       const std::vector<TFigureSample>& samples,
                                       const std::vector<TMachineVerdict>& verdicts,
                                       const std::vector<TMachineVerdict>& failedBenchmarks,
                                       const TRankingRequest& request);

}  // namespace quarvel::store
