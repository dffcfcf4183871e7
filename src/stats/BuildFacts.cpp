/*
 * Turns the compile-time macros into a TBuildFacts value, changing only the defaults they
 * contradict.
 */
#include "stats/NoiseProbe.h"

namespace quarvel::stats {

TBuildFacts ThisBuild() {
  TBuildFacts facts;
#ifndef __OPTIMIZE__
  facts.optimised = false;
#endif
#ifdef QUARVEL_CHECKED_BUILD
  facts.checked = true;
#endif
  return facts;
}

}  // namespace quarvel::stats
