// The rounds of a repeated benchmark: in each round every entry is timed
// once between two timings of the baseline, in a fresh shuffled order, so
// that each entry gets one ratio to the baseline per round in which a slow
// phase of the machine falls on both alike. Built-in entries share the
// baseline timing between them (baseline, entry, baseline, entry, ...); an
// entry timed in a child process (a loaded candidate, or every entry when
// the baseline is a loaded candidate) times the baseline around itself
// there. An A/A pair, the baseline against itself, runs in the same
// rounds and measures the noise floor.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/CodeIdentity.h"
#include "harness/PrecisionBenchmark.h"
#include "stats/PairedRatios.h"

namespace quarvel::engine {

// The clock whose figures rank the entries; both are recorded.
enum class TBenchClock {
  Thread,  // the benchmark thread's processor time: time lent to other work is left out
  Wall,    // the window's counter
};

// What the entries' ratios are relative to.
enum class TReference {
  AllEntries,  // the reference of each round made of every timed entry (stats/CommonReference.h)
  Baseline,    // the baseline timed right before and right after each entry
};

// Times one visit of an entry: its slices, each one run of both workloads;
// firstVisit is set on an entry's first visit, which an unrecorded warm-up
// run comes right before.
using TTimeVisit = std::function<TSliceTimings(bool firstVisit)>;

// Looks whether the processor's core runs other work beside this thread
// right now (platform/CoreSharing.h).
using TCoreLook = std::function<bool()>;

// One round's timings of an entry: the baseline right before it, the entry,
// and the baseline right after it.
struct TBracketedTiming {
  TPrecisionTiming before, entry, after;
};

// Times the baseline, the entry and the baseline again in a process of the
// entry's own; a failed entry timing carries the reason.
using TTimeBracketed = std::function<TBracketedTiming(bool firstVisit)>;

struct TRepeatedEntry {
  std::optional<std::size_t> index;       // in the table; empty for a loaded candidate
  std::string name;
  char alignmentDigit = '0';
  TTimeVisit timeVisit;                   // a built-in entry, timed in this process
  TTimeBracketed timeBracketed;           // timed with the baseline in a child; when set, instead of timeVisit
  std::optional<std::string> skipReason;  // a loaded candidate that declined to run: never timed
  // One per round until a failure, aligned: the entry's timings and the
  // baseline's right before and right after each.
  std::vector<TPrecisionTiming> timings, baselineBefore, baselineAfter;
  std::optional<std::string> failure;
  std::optional<TCodeIdentity> code;      // a loaded candidate's library and symbol
  // With a precision target: the entry's interval got there, and it is not
  // visited again (its timings end there; those of the A/A pair never do).
  bool settled = false;
  // When the rounds came in blocks: the rounds of each block the entry was
  // timed in, in order (they add up to its timings).
  std::vector<std::size_t> blocks;
};

// "thread" or "wall", as the JSON names the clock.
const char* ClockName(TBenchClock clock);

// The times per call of a timing by a clock.
double TimeByClock(const TPrecisionTiming& timing, TBenchClock clock);

// The entry's ratio to the baseline in each round, by clock.
std::vector<double> EntryRatios(const TRepeatedEntry& entry, TBenchClock clock);

struct TRoundPlan {
  unsigned rounds = 2;              // exactly these many; with a precision, at least these many
  // Add rounds until every ratio interval lies within it; after the first
  // rounds, an entry whose interval lies within it is settled.
  std::optional<double> precision;
  double maxSeconds = 0;            // with a precision: no round starts that would end after this
  uint64_t seed = 0;
  TBenchClock clock = TBenchClock::Thread;
  // Visits of every built-in entry per round, each in a fresh shuffled
  // order; the round's timing of an entry is the SLICE_QUANTILE of the
  // slices of all its visits, and so are the baseline's before and after it.
  unsigned sweeps = 1;
  TReference reference = TReference::Baseline;  // what the precision is judged on
  // Rounds in blocks of this many, each block in a fresh process where a
  // runner of fresh processes is given (stats/BlockInterval.h): the
  // intervals then come from the spread of the block medians. 0: one
  // stretch of rounds in this process, the intervals from the rounds.
  unsigned roundsPerBlock = 0;
};

// The fewest blocks with which an entry's interval may count as within a
// precision: fewer cannot tell how much the runs differ.
inline constexpr std::size_t MIN_PRECISION_BLOCKS = 3;

struct TRoundsDone {
  unsigned rounds = 0;
  double seconds = 0;
  bool precisionReached = false;    // with a precision: every timed entry got there
  // Looks at the core, one before each visit timed in this process, and
  // those that found it running other work beside the benchmark; the
  // rounds in which at least one look did.
  std::size_t coreLooks = 0, sharedLooks = 0, sharedRounds = 0;
  std::size_t blocks = 0;          // with roundsPerBlock
  bool freshProcesses = false;     // every block ran in a fresh process
};

// Runs rounds of the entries that are timed, not settled and timed in this
// process (the A/A pair among them) in a fresh process of the same program,
// as RunPairedRounds would with that many rounds and that seed, appending
// their timings and failures; gives that run's rounds and looks. A baseline
// that fails there raises TBaselineFailure.
using TRoundsInFreshProcess =
    std::function<TRoundsDone(std::vector<TRepeatedEntry>& entries, unsigned rounds, uint64_t seed)>;

// Seconds on a steady clock; the tests plant a clock of their own.
using TSecondsClock = std::function<double()>;

// Told before each visit: done visits of total in this sweep are over, and
// current names the entry and the round that runs now.
using TRoundProgress = std::function<void(std::size_t done, std::size_t total, const std::string& current)>;

// Runs the rounds on the calling thread, which the caller has pinned, and
// times the baseline of the entries timed in this process (those without
// timeBracketed) by baseline, which may be empty when there are none. A
// baseline that fails raises TBaselineFailure with the reason; an entry
// whose run fails is not timed again. A look, where given, is taken before each visit
// timed in this process and counted in the result. With blocks and a
// runner of fresh processes (freshProcess), each block runs in a fresh
// process when no entry is timed in a child of its own; otherwise here.
TRoundsDone RunPairedRounds(std::vector<TRepeatedEntry>& entries, const TTimeVisit& baseline, const TRoundPlan& plan,
                            const TSecondsClock& clock, const TRoundProgress& progress, const TCoreLook& look = {},
                            const TRoundsInFreshProcess& freshProcess = {});

}  // namespace quarvel::engine
