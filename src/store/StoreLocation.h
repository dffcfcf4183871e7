// Where a results store lives: a file of the file back end (the default, in
// the user's data folder) or a server named by a URL of a back end's scheme
// (store/StoreBackEnds.h).
#pragma once

#include <memory>
#include <string>

#include "store/StoreConnection.h"

namespace quarvel::store {

// True for a URL of a server back end, such as "postgresql://...".
bool IsServerLocation(const std::string& location);

// $XDG_DATA_HOME/quarvel/results.db, or ~/.local/share/quarvel/results.db.
std::string DefaultStoreFile();

// The location as it may be shown: a URL's password replaced by "***"
// (in the user part and in a password= parameter).
std::string MaskedLocation(const std::string& location);

// The password a URL carries, percent-decoded; empty when none.
std::string PasswordOf(const std::string& url);

// Connects to the store through the back end its location names. A file
// store that is missing is created (with its folder) under CreateIfMissing
// and refused otherwise.
std::unique_ptr<IStoreConnection> ConnectStore(const std::string& location, TOpenMode mode);

// What --store takes: every back end's locations, the default file first.
std::string StoreLocationHelp();

}  // namespace quarvel::store
