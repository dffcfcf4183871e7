/*
 * Looks through the entries to tell a repeated run from a single one, then fills only the matching
 * members of TBenchDocument.
 */
#include "results/BenchDocument.h"

#include "results/ResultDocument.h"

namespace quarvel::results {
namespace {

bool HasMember(const TReadJson& object, const char* key) {
  if (!object.is_object()) return false;
  const auto found = object.find(key);
  // A null counts as absent, so "total": null does not mark an entry as single.
  return found != object.end() && !found->is_null();
}

}  // namespace

TBenchDocument ReadBenchDocument(const TDocument& document) {
  TBenchDocument bench;
  bench.machine = ReadContext<TMachineContext>(document);
  const TReadJson& entries = document.Member(ENTRIES_KEY);
  bool single = false;
  if (entries.is_array())
    for (const TReadJson& entry : entries) {
      bench.isRepeated = bench.isRepeated || HasMember(entry, "time_per_call_ns");
      single = single || HasMember(entry, "total") || HasMember(entry, "score1");
    }
  if (bench.isRepeated && single) throw TDocumentError(document.file + " mixes repeated and single runs");
  if (bench.isRepeated) {
    bench.repeated = ReadContext<TRepeatedContext>(document);
    bench.rounds = ReadEntries<TRepeatedBenchEntry>(document);
  } else {
    // Also taken when no entry has any of the three keys, as with an empty array; repeated then
    // keeps its defaults.
    bench.single = ReadEntries<TSingleBenchEntry>(document);
  }
  return bench;
}

}  // namespace quarvel::results
