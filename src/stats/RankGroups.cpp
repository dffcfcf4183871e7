/*
 * Splits entries into rank groups in one sweep over their intervals, then numbers the groups. The
 * groups hold indices into the entries, so GroupRanks needs an entryCount above every index in
 * them.
 */
#include "stats/RankGroups.h"

#include <algorithm>
#include <numeric>

namespace quarvel::stats {

std::vector<TRankGroup> RankGroups(std::span<const TRankedEntry> entries) {
  // Sweep the intervals by their low end: an interval that starts at or
  // before the furthest high end seen so far joins that chain.
  std::vector<std::size_t> byLow(entries.size());
  std::iota(byLow.begin(), byLow.end(), std::size_t{0});
  std::stable_sort(byLow.begin(), byLow.end(),
                   [&](std::size_t a, std::size_t b) { return entries[a].interval.low < entries[b].interval.low; });
  std::vector<TRankGroup> groups;
  double reach = 0;
  for (std::size_t index : byLow) {
    const TInterval& interval = entries[index].interval;
    // Only a low end strictly above reach opens a group, so touching intervals stay together: 1 to
    // 2, 2 to 3 and 4 to 5 make two groups.
    if (groups.empty() || interval.low > reach) {
      groups.push_back({});
      reach = interval.high;
    }
    groups.back().members.push_back(index);
    // The maximum matters for nested intervals: after 1 to 10, the interval 2 to 3 must not pull
    // reach back to 3.
    reach = std::max(reach, interval.high);
  }
  for (TRankGroup& group : groups)
    std::stable_sort(group.members.begin(), group.members.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a].median < entries[b].median; });
  return groups;
}

std::vector<std::size_t> GroupRanks(std::span<const TRankGroup> groups, std::size_t entryCount) {
  // Ranks start at 1, so an entry found in no group keeps 0.
  std::vector<std::size_t> ranks(entryCount, 0);
  for (std::size_t group = 0; group < groups.size(); ++group)
    for (std::size_t member : groups[group].members) ranks[member] = group + 1;
  return ranks;
}

}  // namespace quarvel::stats
