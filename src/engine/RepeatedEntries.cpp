#include "engine/RepeatedEntries.h"

#include <utility>

namespace quarvel::engine {
namespace {

// A round times each entry in SLICES_PER_TIMING slices of a thousandth of
// the window's passes each (0.1 to 0.6 ms on this table): a burst of noise
// of about a millisecond spoils a few slices, not the timing, and a tenth
// of the window's passes in all keeps a round short. The slices come in
// SWEEPS_PER_ROUND visits spread over the round: an entry timed in one
// stretch meets one state of the machine, which can last longer than the
// stretch; ten short visits meet many.
constexpr uint32_t SLICE_PASS_DIVISOR = 1000;
constexpr unsigned SLICES_PER_TIMING = 100;
constexpr unsigned SWEEPS_PER_ROUND = 10;

}  // namespace

TPairedPasses PairedPasses() {
  const TPrecisionPasses window;
  const TPrecisionPasses slice{window.sub1 / SLICE_PASS_DIVISOR, window.sub2 / SLICE_PASS_DIVISOR};
  return {slice, SLICES_PER_TIMING / SWEEPS_PER_ROUND, SWEEPS_PER_ROUND,
          {slice.sub1 * SLICES_PER_TIMING, slice.sub2 * SLICES_PER_TIMING}};
}

TRepeatedEntry BuiltInRepeatedEntry(const TCandidateUnderTest& entry, std::size_t index, const TPairedPasses& passes) {
  TRepeatedEntry repeated;
  repeated.index = index;
  repeated.name = entry.name;
  repeated.alignmentDigit = AlignmentDigit(entry.function);
  repeated.timeVisit = [function = entry.function, passes](bool firstVisit) {
    // Unrecorded: brings the candidate's code, the table and the branch
    // history into the state every later run finds them in (the first
    // slices of each visit, which follow another entry's, run slower and so
    // fall above the tenth percentile).
    if (firstVisit) TimeWorkloadsOnce(function, passes.whole);
    return TimeWorkloadSlices(function, passes.slice, passes.slices);
  };
  return repeated;
}

TRepeatedEntry BaselineSelfEntry(const TCandidateUnderTest& baseline, const TPairedPasses& passes) {
  TRepeatedEntry self = BuiltInRepeatedEntry(baseline, 0, passes);
  self.index.reset();
  self.name = baseline.name + " against itself";
  return self;
}

TTimeBracketed BracketedInChild(const external::TPairedFunction& entry, const external::TPairedFunction& baseline,
                                std::chrono::milliseconds timeout, const TPairedPasses& passes) {
  return [entry, baseline, timeout, passes](bool) {
    external::TBracketedExternalTiming timing =
        external::TimeBracketedInChild(entry, baseline, passes.slice, passes.slices * passes.sweeps, timeout);
    if (!timing.skipReason.empty()) return TBracketedTiming{{}, FailedTiming("skipped: " + timing.skipReason), {}};
    return TBracketedTiming{timing.before, timing.entry, timing.after};
  };
}

TRepeatedEntry LoadedRepeatedEntry(const external::TExternalCandidate& candidate, const external::TProbe& probe,
                                   std::chrono::milliseconds timeout, const external::TPairedFunction& baseline,
                                   const TPairedPasses& passes, const TCodeIdentity& code) {
  TRepeatedEntry entry;
  entry.code = code;
  entry.name = candidate.name;
  entry.alignmentDigit = probe.alignmentDigit;
  if (!probe.skipReason.empty()) entry.skipReason = probe.skipReason;
  else if (std::optional<std::string> wrong = external::WrongAnswerInChild(candidate, timeout))
    entry.failure = std::move(*wrong);
  entry.timeBracketed = BracketedInChild(candidate, baseline, timeout, passes);
  return entry;
}

TRepeatedEntry LoadedBaselineSelfEntry(const external::TExternalCandidate& baseline, std::chrono::milliseconds timeout,
                                       const TPairedPasses& passes) {
  TRepeatedEntry self;
  self.name = baseline.name + " against itself";
  self.timeBracketed = [timed = BracketedInChild(baseline, baseline, timeout, passes)](bool firstVisit) {
    TBracketedTiming timing = timed(firstVisit);
    if (timing.entry.failed) std::swap(timing.before, timing.entry);
    return timing;
  };
  return self;
}

}  // namespace quarvel::engine
