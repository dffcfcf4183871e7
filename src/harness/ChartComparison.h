// Two blocks of a cumulative file side by side, as a compare view draws
// them: per entry (an algorithm's copy) the median total of each and the
// change from the earlier to the later in percent; entries that ran in one
// of them only are named.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "harness/ChartData.h"

namespace quarvel {

struct TCopyChange {
  std::string Name;
  double Before = 0;  // median total in the earlier block
  double After = 0;   // in the later one
  std::size_t RunsBefore = 0, RunsAfter = 0;
  // (After - Before) / Before in percent: below 0 the later block is faster.
  double ChangePercent() const { return Before > 0 ? (After / Before - 1) * 100 : 0; }
};

struct TGroupChange {
  std::string Algorithm;
  std::array<std::optional<TCopyChange>, ALIGNMENT_SLOTS> Copies;
};

struct TChartComparison {
  std::string Before, After;  // where each comes from (their Source)
  std::vector<TGroupChange> Groups;  // in the later block's order
  std::vector<std::string> OnlyBefore, OnlyAfter;  // entries of one block only
  std::vector<std::string> Notes;
  bool Empty() const { return Groups.empty(); }
};

TChartComparison CompareChartData(const TChartData& before, const TChartData& after);

}  // namespace quarvel
