// The interval of a figure that another run would give. The rounds of a
// repeated run come in blocks, each block in a fresh process where the
// caller can: what a process starts with (where its code, data and stack
// land, in memory and in the caches) changes from one run to the next and
// holds for the whole run, so the rounds of one process vary less than the
// runs do, and an interval from their order statistics covers the run's own
// median but not the next run's. The medians of the blocks vary as runs do;
// the interval here is where the median of another run of as many blocks
// falls, with 95 % confidence: a prediction interval from the spread of the
// block medians (in logarithms), Student's t, and the variance of both runs'
// medians. The functions are pure: samples in, figures out.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "stats/PairedRatios.h"

namespace quarvel::stats {

// The weight, in blocks, of the typical entry's variance of block medians in
// each entry's moderated variance: the entries of a run share the machine,
// so a few blocks of one entry borrow strength from the others.
inline constexpr double PRIOR_BLOCKS = 4;

// The fewest blocks an interval over blocks is made of; with fewer the
// interval is the order statistics' of the rounds, which cannot see what
// changes between processes.
inline constexpr std::size_t MIN_BLOCKS = 2;

// The median of each block's ratios; blockRounds[b] is the number of rounds
// of block b, in order. Raises std::invalid_argument when the block sizes do
// not add up to the number of ratios or a block is empty.
std::vector<double> BlockMedians(std::span<const double> ratios, std::span<const std::size_t> blockRounds);

// The geometric mean of each block's ratios, as BlockMedians splits them:
// what paired comparisons of entries compare when the rounds came in
// blocks, since the rounds of one process share its state and are not
// independent of each other.
std::vector<double> BlockMeans(std::span<const double> ratios, std::span<const std::size_t> blockRounds);

// The sample variance of the logarithms of the block medians; 0 for fewer
// than two blocks.
double BlockVariance(std::span<const double> blockMedians);

// The typical variance of the entries' block medians, the prior of the
// moderation: the median of the variances given (0 for none).
double TypicalBlockVariance(std::vector<double> variances);

// The median of all rounds' ratios, and the 95 % interval (confidence) of
// the median another run of as many blocks would give: the median times
// exp(+-t * sqrt(v * 2 / B)) over B blocks, with v the block variance
// moderated toward typicalVariance (weighted as PRIOR_BLOCKS blocks, never
// below the entry's own) and t of PRIOR_BLOCKS + B - 1 degrees of freedom.
// With fewer than MIN_BLOCKS blocks the order statistics' interval of the
// rounds (EstimateRatio). Raises std::invalid_argument as BlockMedians does.
TRatioEstimate EstimateRatioOverBlocks(std::span<const double> ratios, std::span<const std::size_t> blockRounds,
                                       double typicalVariance, double confidence = 0.95);

}  // namespace quarvel::stats
