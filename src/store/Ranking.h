// Rankings per class of machines: per machine, each entry's median figure
// over its runs divided by the best entry's median on that machine; entries
// ranked by the geometric mean of these ratios over the class's machines,
// counting only entries measured on every machine of the class. Lower is
// faster.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/ResultsStore.h"

namespace quarvel::store {

enum class TClassBy { Processor, Target };

struct TRankedEntry {
  std::string name;
  std::optional<int> rank;  // nothing: not measured on every machine
  int machines = 0;         // machines of the class that measured it
  std::optional<double> geometricMeanRatio;
  int failedValidations = 0;  // machines of the class on which it failed validation
};

struct TClassRanking {
  std::string className;
  std::vector<std::int64_t> machineIds;  // the machines with figures, by id
  // The ranked entries by rank, then the others by how many machines have
  // them, each group by name.
  std::vector<TRankedEntry> entries;
};

// The class of a machine under a grouping.
std::string ClassOf(const TStoredMachine& machine, TClassBy by);

// The rankings of every class (by name), or of the one named OnlyClass.
std::vector<TClassRanking> RankClasses(const std::vector<TStoredMachine>& machines,
                                       const std::vector<TFigureSample>& samples,
                                       const std::vector<TMachineVerdict>& verdicts, TClassBy by,
                                       const std::string& onlyClass = {});

}  // namespace quarvel::store
