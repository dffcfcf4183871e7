// A reference made of many entries timed in the same rounds, so that the
// figure of an entry does not follow one other entry's changes of speed.
// Each round's reference is the geometric mean of the entries' medians,
// moved by the median over the entries of how far each was from its own
// median in that round: a machine that is slower for a round moves every
// entry and so the reference, while one entry that switches to another
// speed moves only itself. The functions are pure: samples in, figures out.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace quarvel::stats {

// times[e][r]: entry e's time in round r; an entry's list may end early
// (it stopped being timed) but never skips a round. Gives the reference
// time of each round up to the longest list. Every entry counts in the
// geometric mean alike, one that ran at two speeds too: leaving it out, or
// letting it stand by one speed, would change the reference from run to
// run by what was found, which moves every figure; left in, its switch
// moves the reference by its share only. Raises std::invalid_argument when
// a time is not positive or no entry has a time.
std::vector<double> CommonReference(const std::vector<std::vector<double>>& times);

// An entry that ran at two speeds within one run, each in several rounds.
struct TTwoSpeeds {
  double fast = 0, slow = 0;  // the median time of the rounds at each speed
  std::size_t slowRounds = 0, rounds = 0;
};

// Looks for two speeds in an entry's rounds: relative[r] is its time over
// the reference of round r (so that the machine's own changes are left
// out), times[r] the time itself. Two speeds are two clusters of at least
// two rounds and a sixth of the rounds each, at least MIN_SPEED_GAP apart
// and each far tighter than the gap. Raises std::invalid_argument for lists of different lengths.
std::optional<TTwoSpeeds> FindTwoSpeeds(std::span<const double> relative, std::span<const double> times);

// The smallest step between two speeds that FindTwoSpeeds reports: 5 %.
inline constexpr double MIN_SPEED_GAP = 0.05;

}  // namespace quarvel::stats
