/*
 * Scans the set stops in order, so they must ascend, before computing a default one.
 */
#include "ui/TabStops.h"

#include <cmath>

namespace quarvel::ui {

double NextTabStop(double x, const std::vector<int>& tabStopsInPoints) {
  for (int stop : tabStopsInPoints)
    if (stop > x) return stop;
  // With no stop set, x = 36 gives (1 + 1) * 36 = 72: a text ending exactly on a stop moves on to
  // the next.
  return (std::floor(x / DEFAULT_TAB_POINTS) + 1) * DEFAULT_TAB_POINTS;
}

}  // namespace quarvel::ui
