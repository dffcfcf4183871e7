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

// Claims are the seconds of all the timed runs together.
TEST(TimingClaims, AWallClockClaimMustFitTheRunsAndTheirProcessorTime) {
  struct Row {
    const char* what;
    double seconds;
    TObservedRuns observed;
    const char* implausible;  // empty: plausible
  };
  const Row rows[] = {
      {"runs that had their processor", 0.99, {1100ms, 1000ms, 1100ms}, ""},
      {"runs that waited for the processor", 3.0, {4000ms, 1000ms, 1100ms}, ""},
      {"what lies between the runs", 0.905, {1100ms, 1000ms, 1100ms}, ""},
      {"a forged time of 0.85 of the real", 0.85, {1100ms, 1000ms, 1100ms},
       "reported 0.85 s of timed runs but used 1 s of processor time in them"},
      {"1 ns after a second of work", 1e-9, {1200ms, 1000ms, 1100ms},
       "reported 1e-09 s of timed runs but used 1 s of processor time in them"},
      {"more time than the child ran", 1.5, {1200ms, 1000ms, 1100ms},
       "reported 1.5 s of timed runs but ran for 1.2 s"},
      {"a negative time", -1, {1000ms, 900ms, 1000ms}, "reported a time that is no time (-1 s)"},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), {1000ms, 900ms, 1000ms},
       "reported a time that is no time (nan s)"},
  };
  for (const Row& row : rows) EXPECT_EQ(ImplausibleWallClaim(row.seconds, row.observed), row.implausible) << row.what;
}

TEST(TimingClaims, AProcessorTimeClaimMustLieWithinWhatTheChildUsed) {
  struct Row {
    const char* what;
    double seconds;
    TObservedRuns observed;
    const char* implausible;
  };
  const Row rows[] = {
      {"the runs' processor time", 0.4, {2000ms, 410ms, 900ms}, ""},
      {"more than the child used in all", 1.5, {2000ms, 410ms, 900ms},
       "reported 1.5 s of processor time but used 0.9 s in all"},
      {"a forged time of 0.85 of the real", 0.35, {2000ms, 410ms, 900ms},
       "reported 0.35 s of processor time but used 0.41 s in its runs"},
      {"far less than the runs used", 0.01, {2000ms, 410ms, 900ms},
       "reported 0.01 s of processor time but used 0.41 s in its runs"},
  };
  for (const Row& row : rows) EXPECT_EQ(ImplausibleProcessorClaim(row.seconds, row.observed), row.implausible) << row.what;
}

}  // namespace
}  // namespace quarvel::external
