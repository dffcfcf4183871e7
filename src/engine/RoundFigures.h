// The figures of a repeated run's rounds: each entry's ratio to the
// reference round by round and its estimate, and the entries (the baseline
// among them) that ran at two speeds within the run.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/PairedRounds.h"
#include "stats/CommonReference.h"
#include "stats/PairedRatios.h"

namespace quarvel::engine {

struct TEntryFigures {
  std::vector<double> ratios;  // one per round the entry was timed in
  // The median of the rounds and its interval: with rounds in blocks, that
  // of the median another run would give (stats/BlockInterval.h).
  stats::TRatioEstimate ratio;
  std::optional<stats::TTwoSpeeds> twoSpeeds;
};

struct TRoundFigures {
  TReference reference = TReference::Baseline;
  // The entries whose geometric mean is the level of the reference of all
  // entries (their places in the run); empty for the baseline.
  std::vector<std::size_t> referenceEntries;
  std::vector<double> referencePerRound;  // the reference of all entries, by round; empty for the baseline
  // Per entry but the A/A pair (the last one); empty for an entry that was
  // not timed.
  std::vector<std::optional<TEntryFigures>> entries;
  // The baseline's own speeds, from the A/A pair's timings of it.
  std::optional<stats::TTwoSpeeds> baselineTwoSpeeds;
  // With rounds in blocks: the typical entry's variance of the logarithms
  // of its block medians, toward which each entry's is moderated.
  double typicalBlockVariance = 0;
};

// The figures of entries (the A/A pair last) by clock. The reference of all
// entries needs two timed entries; with fewer the baseline is the reference.
TRoundFigures FiguresOfRounds(const std::vector<TRepeatedEntry>& entries, TReference reference, TBenchClock clock);

}  // namespace quarvel::engine
