/*
 * Gathers a sweep's machine, settings and entries, reading the same context once for each part.
 */
#include "results/SweepDocument.h"

#include "results/ResultDocument.h"

namespace quarvel::results {

TSweepDocument ReadSweepDocument(const TDocument& document) {
  return {ReadContext<TMachineContext>(document), ReadContext<TSweepContext>(document).sweep,
          ReadEntries<TSweepEntry>(document)};
}

}  // namespace quarvel::results
