// Ranks from paired comparisons. Two entries are told apart only when the
// size of their paired differences (the logarithm of the ratio of their
// ratios to the reference, round by round) shows one faster at a confidence
// corrected for the number of pairs compared: a paired t-test per pair,
// whose variance is moderated toward the typical pair's so that a few
// rounds can tell a large difference apart, and Holm's step-down method
// over all pairs.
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

// The weight, in rounds, of the typical pair's variance in each pair's
// moderated variance.
inline constexpr double PRIOR_ROUNDS = 8;

// Two-sided p-value of the hypothesis that the mean of differences is 0,
// by Student's t with the variance max(own, (PRIOR_ROUNDS * typical + (n -
// 1) * own) / (PRIOR_ROUNDS + n - 1)) and PRIOR_ROUNDS + n - 1 degrees of
// freedom; the variance is never moderated below the pair's own. 1 for
// fewer than two differences.
double ModeratedTPValue(std::span<const double> differences, double typicalVariance);

// For each hypothesis, whether Holm's step-down method rejects it at the
// family-wise error rate alpha.
std::vector<bool> HolmRejections(std::span<const double> pValues, double alpha = 0.05);

// The fewest rounds with which two entries can be told apart.
inline constexpr std::size_t ROUNDS_TO_RANK = 3;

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

// ratios[e][r]: entry e's ratio to the reference in round r. A pair is
// compared over the rounds both lists hold (a list may end early: its
// entry stopped being timed); every list must hold at least one ratio.
// alpha is the family-wise error rate over all pairs.
TPairedRanking RankPaired(const std::vector<std::vector<double>>& ratios, double alpha = 0.05);

// As RankPaired, with the entries in the order of listedMedians (per entry,
// the median the listing shows) where the ratios compared are another
// figure, such as the means of blocks of rounds: rows listed within a rank
// then follow the figure they show.
TPairedRanking RankPairedInListedOrder(const std::vector<std::vector<double>>& ratios,
                                      const std::vector<double>& listedMedians, double alpha = 0.05);

}  // namespace quarvel::stats
