/*
 * Turns the timings of the rounds into ratios, intervals and two-speed findings for each entry but
 * the last, which is taken as the A/A pair. A first pass collects times for the common reference,
 * a second forms ratios and block variances, and a third estimates the intervals, because the
 * typical variance needs every entry's blocks first. Entries that failed, were skipped or have no
 * timings keep an empty slot, so positions match the input.
 */
#include "engine/RoundFigures.h"

#include "stats/BlockInterval.h"

namespace quarvel::engine {
namespace {

bool HasTimings(const TRepeatedEntry& entry) { return !entry.failure && !entry.skipReason && !entry.timings.empty(); }

// Rounds in blocks, at least two of them.
bool InBlocks(const TRepeatedEntry& entry) { return entry.blocks.size() >= stats::MIN_BLOCKS; }

std::vector<double> Times(const TRepeatedEntry& entry, TBenchClock clock) {
  std::vector<double> times;
  for (const TPrecisionTiming& timing : entry.timings) times.push_back(TimeByClock(timing, clock));
  return times;
}

// Times over the reference of the same rounds.
std::vector<double> Relative(const std::vector<double>& times, const std::vector<double>& reference) {
  std::vector<double> relative;
  // Stops at the shorter list: an entry settled after 3 rounds gives 3 ratios against a reference
  // of 5.
  for (std::size_t r = 0; r < times.size() && r < reference.size(); ++r) relative.push_back(times[r] / reference[r]);
  return relative;
}

std::optional<stats::TTwoSpeeds> TwoSpeedsOf(const std::vector<double>& times, const std::vector<double>& reference) {
  if (reference.empty()) return std::nullopt;
  const std::vector<double> relative = Relative(times, reference);
  // The span is cut to the number of ratios so that both arguments cover the same rounds.
  return stats::FindTwoSpeeds(relative, std::span<const double>(times.data(), relative.size()));
}

}  // namespace

TRoundFigures FiguresOfRounds(const std::vector<TRepeatedEntry>& entries, TReference reference, TBenchClock clock) {
  TRoundFigures figures;
  // With 4 entries count is 3 and index 3 is the pair; the check for none keeps the unsigned
  // subtraction from wrapping.
  const std::size_t count = entries.empty() ? 0 : entries.size() - 1;  // the A/A pair last
  std::vector<std::vector<double>> times(count);
  std::vector<std::vector<double>> referenceTimes;
  for (std::size_t e = 0; e < count; ++e) {
    if (!HasTimings(entries[e])) continue;
    times[e] = Times(entries[e], clock);
    // Packed, while times keeps the gaps: if entry 1 of 3 failed, referenceEntries holds 0 and 2.
    referenceTimes.push_back(times[e]);
    figures.referenceEntries.push_back(e);
  }
  // The common reference is computed in any case: it is what two speeds are
  // told against, so that the machine's own changes are left out.
  const std::vector<double> common =
      referenceTimes.size() >= 2 ? stats::CommonReference(referenceTimes) : std::vector<double>{};
  // Falls back to the baseline when fewer than two entries have timings, since common is then
  // empty; the field tells which reference was used.
  figures.reference = reference == TReference::AllEntries && !common.empty() ? TReference::AllEntries
                                                                              : TReference::Baseline;
  if (figures.reference == TReference::Baseline) figures.referenceEntries.clear();
  else figures.referencePerRound = common;
  figures.entries.resize(count);
  std::vector<double> blockVariances;
  for (std::size_t e = 0; e < count; ++e) {
    if (!HasTimings(entries[e])) continue;
    TEntryFigures entry;
    entry.ratios = figures.reference == TReference::AllEntries ? Relative(times[e], common)
                                                               : EntryRatios(entries[e], clock);
    if (InBlocks(entries[e]))
      blockVariances.push_back(stats::BlockVariance(stats::BlockMedians(entry.ratios, entries[e].blocks)));
    entry.twoSpeeds = TwoSpeedsOf(times[e], common);
    figures.entries[e] = std::move(entry);
  }
  // Rounds in blocks: each entry's interval from its block medians, its
  // variance moderated toward the typical entry's.
  figures.typicalBlockVariance = stats::TypicalBlockVariance(blockVariances);
  for (std::size_t e = 0; e < count; ++e) {
    if (!figures.entries[e]) continue;
    TEntryFigures& entry = *figures.entries[e];
    entry.ratio = InBlocks(entries[e]) ? stats::EstimateRatioOverBlocks(entry.ratios, entries[e].blocks,
                                                                        figures.typicalBlockVariance)
                                       : stats::EstimateRatio(entry.ratios);
  }
  // The pair adds nothing to the common reference but is judged against it; without one the
  // finding stays empty.
  if (!entries.empty() && HasTimings(entries.back()))
    figures.baselineTwoSpeeds = TwoSpeedsOf(Times(entries.back(), clock), common);
  return figures;
}

}  // namespace quarvel::engine
