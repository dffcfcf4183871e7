// The store's back ends, one row each: the location schemes that name it,
// how the help describes its locations, and how a connection is opened. A
// location without a scheme of any row is a file of the row without
// schemes. A new back end is its connection's two files and one row here.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/StoreConnection.h"

namespace quarvel::store {

struct TStoreBackEnd {
  const char* name;                         // "sqlite", "postgresql"
  std::vector<std::string_view> schemes;    // "postgresql://"; none: the file back end
  const char* locationHelp;                 // what --store takes for it
  std::unique_ptr<IStoreConnection> (*open)(const std::string& location, TOpenMode mode);
};

std::span<const TStoreBackEnd> StoreBackEnds();

// The back end a location names.
const TStoreBackEnd& BackEndOf(const std::string& location);

}  // namespace quarvel::store
