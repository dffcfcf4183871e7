// The server back end: a PostgreSQL database that many machines write to at
// once, reached through a postgresql:// URL (libpq's connection URI).
#pragma once

#include <memory>
#include <string>

#include "store/StoreConnection.h"

namespace quarvel::store {

// Raises TStoreError, with the URL's password masked, when the server
// cannot be reached or refuses the connection. Under ReadOnly every
// transaction of the connection is read-only.
std::unique_ptr<IStoreConnection> OpenPostgresStore(const std::string& url, TOpenMode mode);

}  // namespace quarvel::store
