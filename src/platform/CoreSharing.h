// Whether the processor core under the calling thread is running other work
// beside it right now. A virtual machine's processor can be one hardware
// thread of a core whose other thread serves another machine: the
// benchmark's thread then gets a part of the core's execution units, in
// phases from a fraction of a second to minutes that the system inside the
// machine does not see. Code then runs 30 to 60 % slower, each routine by
// its own amount, so even the ratio of two routines timed side by side
// changes.
//
// The check times two short loops of additions: twelve independent ones per
// step, which a core of its own runs several at a time and a shared core
// does not, against a chain of four dependent ones, which either runs one
// at a time. The ratio of their times does not depend on the clock
// frequency; it rises when the core is shared.
#pragma once

#include <limits>

namespace quarvel::platform {

class TCoreSharingCheck {
 public:
  // How far above the lowest ratio seen a look counts as shared.
  static constexpr double SHARED_ABOVE_LOWEST = 0.10;

  // Looks once (about 70 microseconds): true when the ratio lies more than
  // SHARED_ABOVE_LOWEST above the lowest this check has seen, which stands
  // for the core running this thread alone.
  bool Shared();

 private:
  double lowest_ = std::numeric_limits<double>::infinity();
};

// The time of the independent loop over the dependent one, once.
double AdditionThroughputRatio();

}  // namespace quarvel::platform
