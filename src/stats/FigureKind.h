// What a benchmark result's figure measures: the window's total score
// (single runs, the cumulative files; no interval) or the median nanoseconds
// per call of a repeated run (with an interval). Compared files and the
// results store both go by it.
#pragma once

namespace quarvel::stats {

enum class TFigureKind { Score, TimePerCallNs };

}  // namespace quarvel::stats
