#include "results/BenchDocument.h"

#include "results/ResultDocument.h"

namespace quarvel::results {
namespace {

bool HasMember(const TReadJson& object, const char* key) {
  if (!object.is_object()) return false;
  const auto found = object.find(key);
  return found != object.end() && !found->is_null();
}

}  // namespace

TBenchDocument ReadBenchDocument(const TDocument& document) {
  TBenchDocument bench;
  bench.machine = ReadContext<TMachineContext>(document);
  const TReadJson& context = document.Member(CONTEXT_KEY);
  const TReadJson& entries = document.Member(ENTRIES_KEY);
  bench.repeated = HasMember(context, "repetitions");
  bool single = false;
  if (entries.is_array())
    for (const TReadJson& entry : entries) {
      bench.repeated = bench.repeated || HasMember(entry, "time_per_call_ns");
      single = single || HasMember(entry, "total") || HasMember(entry, "score1");
    }
  if (bench.repeated && single) throw TDocumentError(document.file + " mixes repeated and single runs");
  if (bench.repeated) {
    bench.clock = ReadContext<TRepeatedContext>(document).clock;
    bench.rounds = ReadEntries<TRepeatedBenchEntry>(document);
  } else {
    bench.single = ReadEntries<TSingleBenchEntry>(document);
  }
  return bench;
}

}  // namespace quarvel::results
