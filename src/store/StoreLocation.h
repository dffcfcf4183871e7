// Where a results store lives: a SQLite file (the default, in the user's
// data folder) or a PostgreSQL server named by a postgresql:// URL.
#pragma once

#include <memory>
#include <string>

#include "store/SqliteConnection.h"
#include "store/StoreConnection.h"

namespace quarvel::store {

// True for "postgresql://..." and "postgres://...".
bool IsServerLocation(const std::string& location);

// $XDG_DATA_HOME/quarvel/results.db, or ~/.local/share/quarvel/results.db.
std::string DefaultStoreFile();

// The location as it may be shown: a URL's password replaced by "***"
// (in the user part and in a password= parameter).
std::string MaskedLocation(const std::string& location);

// The password a URL carries, percent-decoded; empty when none.
std::string PasswordOf(const std::string& url);

// Connects to the store. A file store that is missing is created (with its
// folder) under CreateIfMissing and refused under ExistingOnly.
std::unique_ptr<IStoreConnection> ConnectStore(const std::string& location, TOpenMode mode);

}  // namespace quarvel::store
