// The table of each machine's median figure per entry and kind over its
// benchmark runs (entry_medians), and per machine the last run it counts
// (median_marks): rebuilt for the machines an import added runs to, after
// it commits, so that a ranking reads a row per machine and entry instead
// of every figure. A machine whose mark is not its last benchmark run (an
// import that ended before its rebuild) is read from its figures instead.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "store/ResultsStore.h"
#include "store/StoreConnection.h"

namespace quarvel::store {

// Rebuilds the rows of these machines, each in a write transaction of its
// own that keeps other rebuilds of the machine waiting.
void RefreshEntryMedians(IStoreConnection& connection, const std::set<std::int64_t>& machineIds);

// Rebuilds the rows of every machine inside the open write transaction (a
// store of an earlier schema).
void RefreshAllEntryMedians(IStoreConnection& connection);

// Per machine and entry the median of that kind, from the table where it
// is current and from the figures where it is not.
std::vector<TFigureSample> EntryMedians(IStoreConnection& connection, TFigureKind kind);

}  // namespace quarvel::store
