/*
 * Turns a reported time into a reason for disbelief, or an empty text when it is possible. Each
 * check first rejects values that are no time, then claims above an upper bound, then claims below
 * the processor time used in the runs; the first reason found is returned.
 */
#include "external/TimingClaims.h"

#include <cmath>
#include <cstdio>

namespace quarvel::external {
namespace {

// The resolution of the clocks read and the time between the end of the
// runs and the program's reading of the result.
constexpr double MARGIN_SECONDS = 0.002;

double Seconds(std::chrono::nanoseconds time) { return std::chrono::duration<double>(time).count(); }

std::string Shown(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g s", seconds);
  return text;
}

// This has to come first: every comparison with NaN is false, so NaN would pass both bounds.
std::string Undefined(double seconds) {
  if (std::isfinite(seconds) && seconds >= 0) return {};
  return "reported a time that is no time (" + Shown(seconds) + ")";
}

// With 1 s used the limit is 1 * 0.9 - 0.002 = 0.898 s: a claim of 0.9 s passes, 0.89 s does not.
// Below about 2.2 ms used the limit is negative, and no claim falls short.
bool FallsShort(double seconds, double used) { return seconds < used * (1 - CLAIM_SHORTFALL) - MARGIN_SECONDS; }

}  // namespace

std::string ImplausibleWallClaim(double seconds, const TObservedRuns& observed) {
  if (std::string undefined = Undefined(seconds); !undefined.empty()) return undefined;
  const double elapsed = Seconds(observed.elapsed);
  if (seconds > elapsed + MARGIN_SECONDS)
    return "reported " + Shown(seconds) + " of timed runs but ran for " + Shown(elapsed);
  const double used = Seconds(observed.processorTime);
  if (FallsShort(seconds, used))
    return "reported " + Shown(seconds) + " of timed runs but used " + Shown(used) + " of processor time in them";
  return {};
}

std::string ImplausibleProcessorClaim(double seconds, const TObservedRuns& observed) {
  if (std::string undefined = Undefined(seconds); !undefined.empty()) return undefined;
  const double total = Seconds(observed.totalProcessorTime);
  if (seconds > total + MARGIN_SECONDS)
    return "reported " + Shown(seconds) + " of processor time but used " + Shown(total) + " in all";
  const double used = Seconds(observed.processorTime);
  if (FallsShort(seconds, used))
    return "reported " + Shown(seconds) + " of processor time but used " + Shown(used) + " in its runs";
  return {};
}

}  // namespace quarvel::external
