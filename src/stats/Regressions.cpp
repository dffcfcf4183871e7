/*
 * Walks the cells of the later files, testing those that have both a ratio and an interval against
 * the limit and counting those that have a ratio alone.
 */
#include "stats/Regressions.h"

namespace quarvel::stats {

std::vector<TRegression> RegressionsAbove(const TComparison& comparison, double limit) {
  std::vector<TRegression> regressions;
  for (const TComparedRow& row : comparison.rows)
    for (std::size_t f = 1; f < row.cells.size(); ++f) {
      const std::optional<TComparedCell>& cell = row.cells[f];
      if (!cell || !cell->ratio || !cell->ratioInterval) continue;
      // With limit 1.05, a ratio of 1.10 whose interval is 0.99 to 1.20 is not reported.
      if (*cell->ratio > limit && cell->ratioInterval->low > 1)
        regressions.push_back({row.name, f, *cell->ratio, *cell->ratioInterval});
    }
  return regressions;
}

std::size_t RatiosWithoutInterval(const TComparison& comparison) {
  std::size_t count = 0;
  for (const TComparedRow& row : comparison.rows)
    for (std::size_t f = 1; f < row.cells.size(); ++f)
      if (row.cells[f] && row.cells[f]->ratio && !row.cells[f]->ratioInterval) ++count;
  return count;
}

}  // namespace quarvel::stats
