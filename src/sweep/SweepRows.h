// A contestant's sweep timings as rows of figures: per cell the gigabytes
// per second and nanoseconds per call with their spread over the
// repetitions, and the share of the read bandwidth, each repetition's
// figure taken against the read loop's figure of the same repetition.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sweep/SizeSweep.h"
#include "stats/PairedRatios.h"
#include "stats/SampleStatistics.h"

namespace quarvel::sweep {

struct TSweepRow {
  TSweepCellFacts facts;
  stats::TSampleSummary gigabytesPerSecond;
  stats::TSampleSummary nsPerCall;
  // The paired estimate of the share: empty for the read loop itself, or
  // where its cell has no timing.
  std::optional<stats::TRatioEstimate> shareOfReadBandwidth;
  std::string ceilingLoop;  // the read bandwidth's rows: the read loop that set the ceiling
};

std::vector<TSweepRow> SweepRows(const TSweepContestantTimes& contestant, const TSweepContestantTimes& readLoop);

}  // namespace quarvel::sweep
