// Tab stops of the report, on screen and on paper: the stops the harness
// sets (in points), then a stop every DEFAULT_TAB_POINTS from the left edge.
#pragma once

#include <vector>

namespace quarvel::ui {

inline constexpr double POINTS_PER_INCH = 72.0;
inline constexpr double DEFAULT_TAB_POINTS = 36.0;  // half an inch

// Where a field after a TAB starts when the text before it ends at X: the
// first stop right of X, past the last stop the next multiple of
// DEFAULT_TAB_POINTS (all in points).
double NextTabStop(double x, const std::vector<int>& tabStopsInPoints);

}  // namespace quarvel::ui
