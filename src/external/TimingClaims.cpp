#include "external/TimingClaims.h"

#include <cmath>
#include <cstdio>

namespace quarvel::external {
namespace {

// Clock readings, rounding of scores and the time between the end of the
// runs and the program's reading of the result.
constexpr double MARGIN_SECONDS = 0.02;
// The processor time of the fastest of equal runs is at least this share of
// their mean.
constexpr double FASTEST_RUN_SHARE = 0.5;

double Seconds(std::chrono::nanoseconds time) { return std::chrono::duration<double>(time).count(); }

std::string Shown(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g s", seconds);
  return text;
}

std::string Undefined(double seconds) {
  if (std::isfinite(seconds) && seconds >= 0) return {};
  return "reported a time that is no time (" + Shown(seconds) + ")";
}

}  // namespace

std::string ImplausibleWallClaim(double seconds, unsigned runs, const TObservedRuns& observed) {
  if (std::string undefined = Undefined(seconds); !undefined.empty()) return undefined;
  const double elapsed = Seconds(observed.elapsed);
  if (seconds * runs > elapsed + MARGIN_SECONDS)
    return "reported " + Shown(seconds * runs) + " of timed runs but ran for " + Shown(elapsed);
  const double used = Seconds(observed.processorTime);
  if (seconds < used / runs * FASTEST_RUN_SHARE - MARGIN_SECONDS)
    return "reported " + Shown(seconds) + " a run but used " + Shown(used / runs) + " of processor time a run";
  return {};
}

std::string ImplausibleProcessorClaim(double seconds, const TObservedRuns& observed) {
  if (std::string undefined = Undefined(seconds); !undefined.empty()) return undefined;
  const double total = Seconds(observed.totalProcessorTime);
  if (seconds > total + MARGIN_SECONDS)
    return "reported " + Shown(seconds) + " of processor time but used " + Shown(total) + " in all";
  const double used = Seconds(observed.processorTime);
  if (seconds < used * FASTEST_RUN_SHARE - MARGIN_SECONDS)
    return "reported " + Shown(seconds) + " of processor time but used " + Shown(used) + " in its run";
  return {};
}

}  // namespace quarvel::external
