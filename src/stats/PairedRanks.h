// Ranks from paired comparisons. Two entries are told apart only when the
// interval of their paired ratio (the ratio of their ratios to the baseline,
// round by round) excludes 1 at a confidence corrected for the number of
// pairs compared (Holm's step-down method on sign tests, which reject
// exactly when the order-statistic interval of the median excludes 1).
//
// Groups are runs of entries, in the order of their median ratios, no two of
// which were told apart; each run is as long as it can be. Two entries that
// were told apart therefore never share a group, however many entries lie
// between them. An entry that cannot be told from the entries on either side
// while those two can be told from each other (an intransitive case) belongs
// to two or more neighbouring groups: its first and last group say so.
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace quarvel::stats {

// Two-sided sign test of the hypothesis that the median ratio is 1; ratios
// equal to 1 are left out. 1 when no ratio is left.
double SignTestPValue(std::span<const double> ratios);

// For each hypothesis, whether Holm's step-down method rejects it at the
// family-wise error rate alpha.
std::vector<bool> HolmRejections(std::span<const double> pValues, double alpha = 0.05);

// The fewest rounds with which a sign test can reject anything among
// comparisons hypotheses at the family-wise rate alpha (0 for none).
std::size_t RoundsToTellApart(std::size_t comparisons, double alpha = 0.05);

struct TPairedRanking {
  std::vector<std::size_t> order;       // the entries by median ratio, fastest first
  std::vector<std::size_t> firstGroup;  // per entry, 1-based
  std::vector<std::size_t> lastGroup;   // per entry; above firstGroup in an intransitive case
  std::size_t groupCount = 0;
  std::size_t comparisons = 0;          // pairs tested
  std::vector<std::vector<bool>> apart; // apart[a][b]: a and b were told apart
  // Pairs not told apart that share no group all the same: entries between
  // them in the median order were told apart. Rare; the output names them.
  std::vector<std::pair<std::size_t, std::size_t>> apartByOthers;
};

// ratios[e][r]: entry e's ratio to the baseline in round r. Rounds count up
// to the shortest list; every list must hold at least one ratio. alpha is
// the family-wise error rate over all pairs.
TPairedRanking RankPaired(const std::vector<std::vector<double>>& ratios, double alpha = 0.05);

}  // namespace quarvel::stats
