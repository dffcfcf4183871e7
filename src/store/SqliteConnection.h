// The embedded back end: one SQLite database file. Writers take turns (a
// write transaction waits for the one before it, up to a minute), readers
// go on beside them (write-ahead log).
#pragma once

#include <memory>
#include <string>

#include "store/StoreConnection.h"

namespace quarvel::store {

// Raises TStoreError when the file cannot be opened or is not a database.
// CreateIfMissing creates a missing file and its folder; ReadOnly opens
// the file without writing anything to it or beside it.
std::unique_ptr<IStoreConnection> OpenSqliteStore(const std::string& path, TOpenMode mode);

}  // namespace quarvel::store
