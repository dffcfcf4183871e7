/*
 * Pins the calling thread, then runs the work between the start and finish of a noise probe told
 * which processor that is.
 */
#include "engine/PinnedRun.h"

#include "platform/PinnedThreads.h"
#include "stats/SystemFiles.h"

namespace quarvel::engine {

TWatchedRun RunPinnedAndWatched(const std::function<void()>& work) {
  TWatchedRun run;
  const platform::TThreadPin pin;
  if (pin.Pinned()) run.processor = pin.Processor();
  const stats::TRealSystemFiles files;
  stats::TNoiseProbe probe(files, run.processor, stats::ThisBuild());
  probe.Start();
  // An exception from work leaves before Finish, so no result is returned.
  work();
  run.warnings = probe.Finish();
  run.conditions = probe.Conditions();
  return run;
}

}  // namespace quarvel::engine
