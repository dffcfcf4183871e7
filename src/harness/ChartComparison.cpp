/*
 * Pairs the chart data of two blocks copy by copy: groups are matched by algorithm name, and the
 * copies of a matched group by alignment slot. The later data is walked first and sets the order
 * of the result; a second pass over the earlier groups then picks up the algorithms the later data
 * lacks.
 */
#include "harness/ChartComparison.h"

#include <algorithm>

namespace quarvel {
namespace {

const TChartGroup* GroupNamed(const TChartData& data, const std::string& algorithm) {
  for (const TChartGroup& group : data.Groups)
    if (group.Algorithm == algorithm) return &group;
  return nullptr;
}

void NameCopies(const TChartGroup& group, std::vector<std::string>& names) {
  for (const std::optional<TChartCopy>& copy : group.Copies)
    if (copy) names.push_back(copy->Name);
}

}  // namespace

TChartComparison CompareChartData(const TChartData& before, const TChartData& after) {
  TChartComparison comparison{before.Source, after.Source, {}, {}, {}, before.Notes};
  comparison.Notes.insert(comparison.Notes.end(), after.Notes.begin(), after.Notes.end());
  for (const TChartGroup& later : after.Groups) {
    const TChartGroup* earlier = GroupNamed(before, later.Algorithm);
    if (!earlier) {
      NameCopies(later, comparison.OnlyAfter);
      continue;
    }
    TGroupChange change{later.Algorithm, {}};
    bool any = false;
    for (std::size_t slot = 0; slot < ALIGNMENT_SLOTS; ++slot) {
      const std::optional<TChartCopy>& a = earlier->Copies[slot];
      const std::optional<TChartCopy>& b = later.Copies[slot];
      if (a && b) {
        // The slot decides the pairing, not the name, so the two copies may be named differently;
        // the later name is the one kept.
        change.Copies[slot] = TCopyChange{b->Name, a->Median(TChartScore::Total), b->Median(TChartScore::Total),
                                          a->Runs.size(), b->Runs.size()};
        any = true;
      } else if (a) {
        comparison.OnlyBefore.push_back(a->Name);
      } else if (b) {
        comparison.OnlyAfter.push_back(b->Name);
      }
    }
    // Two matched groups with no slot in common give no change entry; their copies are already
    // named in OnlyBefore and OnlyAfter.
    if (any) comparison.Groups.push_back(std::move(change));
  }
  for (const TChartGroup& earlier : before.Groups)
    if (!GroupNamed(after, earlier.Algorithm)) NameCopies(earlier, comparison.OnlyBefore);
  return comparison;
}

}  // namespace quarvel
