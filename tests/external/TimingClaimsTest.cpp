// A child's claimed times against what the program saw of the child: what
// an honest run can report passes, a claim faster or slower than the child
// could have run fails with the figures that rule it out.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

#include "external/TimingClaims.h"

namespace quarvel::external {
namespace {

using namespace std::chrono_literals;

TEST(TimingClaims, AWallClockClaimMustFitTheRunAndItsProcessorTime) {
  struct Row {
    const char* what;
    double seconds;
    unsigned runs;
    TObservedRuns observed;
    const char* implausible;  // empty: plausible
  };
  const Row rows[] = {
      {"three equal runs", 0.3, 3, {1000ms, 900ms, 1100ms}, ""},
      {"the fastest of three runs on a busy machine", 0.3, 3, {4000ms, 900ms, 1000ms}, ""},
      {"a run that waited for the processor", 0.9, 1, {2000ms, 400ms, 800ms}, ""},
      {"a score of 1 ns after a second of work", 1e-9, 3, {1200ms, 1000ms, 1100ms},
       "reported 1e-09 s a run but used 0.333 s of processor time a run"},
      {"more time than the child ran", 0.5, 3, {1200ms, 1000ms, 1100ms},
       "reported 1.5 s of timed runs but ran for 1.2 s"},
      {"a negative time", -1, 1, {1000ms, 900ms, 1000ms}, "reported a time that is no time (-1 s)"},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), 1, {1000ms, 900ms, 1000ms},
       "reported a time that is no time (nan s)"},
  };
  for (const Row& row : rows) EXPECT_EQ(ImplausibleWallClaim(row.seconds, row.runs, row.observed), row.implausible) << row.what;
}

TEST(TimingClaims, AProcessorTimeClaimMustLieWithinWhatTheChildUsed) {
  struct Row {
    const char* what;
    double seconds;
    TObservedRuns observed;
    const char* implausible;
  };
  const Row rows[] = {
      {"the run's processor time", 0.4, {2000ms, 410ms, 900ms}, ""},
      {"more than the child used in all", 1.5, {2000ms, 410ms, 900ms},
       "reported 1.5 s of processor time but used 0.9 s in all"},
      {"far less than the run used", 0.01, {2000ms, 410ms, 900ms},
       "reported 0.01 s of processor time but used 0.41 s in its run"},
  };
  for (const Row& row : rows) EXPECT_EQ(ImplausibleProcessorClaim(row.seconds, row.observed), row.implausible) << row.what;
}

}  // namespace
}  // namespace quarvel::external
