// Ranking that claims no more than the measurements show: entries whose
// confidence intervals overlap, directly or through a chain of others, form
// one rank group ("indistinguishable on this machine"). Every entry of a
// group is then measurably faster than every entry of a later group.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "stats/SampleStatistics.h"

namespace quarvel::stats {

struct TRankedEntry {
  double median = 0;
  TInterval interval;
};

struct TRankGroup {
  std::vector<std::size_t> members;  // indices into the entries, by median, fastest first
};

// The groups in rank order (fastest first). Ties in the median keep the
// entries' own order.
std::vector<TRankGroup> RankGroups(std::span<const TRankedEntry> entries);

// For each entry its rank: the 1-based number of its group.
std::vector<std::size_t> GroupRanks(std::span<const TRankGroup> groups, std::size_t entryCount);

}  // namespace quarvel::stats
