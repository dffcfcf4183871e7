// Blocks of a repeated run's rounds, each in a fresh process of this same
// program: where the code, the data and the stack of a process land (in
// memory and in the caches) holds for the life of the process and differs
// from one run to the next, so only rounds of several processes show how
// much the runs differ. The program starts itself anew with
// ROUNDS_CHILD_ARGUMENT as its only argument, tells the child on its
// standard input which entries of the table to time, and reads their
// timings from the child's standard output; the child's standard error is
// the program's.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/PairedRounds.h"
#include "harness/CandidateUnderTest.h"

namespace quarvel::cli {

// The one argument that makes the program time a block of rounds for its parent.
inline constexpr std::string_view ROUNDS_CHILD_ARGUMENT = "--timed-rounds-for-parent";

// The runner for RunPairedRounds: entries are the table's built-in entries
// (their index set) and the A/A pair (without one) of the baseline at
// baselineIndex in the table. The blocks time with plan's sweeps and clock.
engine::TRoundsInFreshProcess FreshProcessRounds(std::size_t baselineIndex, const engine::TRoundPlan& plan);

// The child's side: reads the request from standard input, times the
// rounds on the table, pinned where the parent was, and writes the timings
// to standard output. Returns the exit code.
int TimeRoundsForParent(const std::vector<TCandidateUnderTest>& table);

}  // namespace quarvel::cli
