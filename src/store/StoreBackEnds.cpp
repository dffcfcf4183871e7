/*
 * Maps a location string to the row that opens it: rows with schemes are tried by prefix, and the
 * row without schemes takes whatever is left.
 */
#include "store/StoreBackEnds.h"

#include <algorithm>

#include "store/PostgresConnection.h"
#include "store/SqliteConnection.h"

namespace quarvel::store {
namespace {

const TStoreBackEnd BACK_ENDS[] = {
    {"sqlite", {}, "a SQLite file", OpenSqliteStore},
    {"postgresql", {"postgresql://", "postgres://"},
     "postgresql://[USER[:PASSWORD]@]HOST[:PORT]/DATABASE[?host=SOCKET-FOLDER] for a PostgreSQL server that many "
     "machines write to",
     OpenPostgresStore},
};

}  // namespace

std::span<const TStoreBackEnd> StoreBackEnds() { return BACK_ENDS; }

const TStoreBackEnd& BackEndOf(const std::string& location) {
  for (const TStoreBackEnd& backEnd : BACK_ENDS)
    if (std::any_of(backEnd.schemes.begin(), backEnd.schemes.end(),
                    [&location](std::string_view scheme) { return location.starts_with(scheme); }))
      return backEnd;
  // The loop above cannot return the row without schemes, since any_of over an empty list is
  // false. The table must keep such a row, because the result is dereferenced unchecked.
  return *std::find_if(std::begin(BACK_ENDS), std::end(BACK_ENDS),
                       [](const TStoreBackEnd& backEnd) { return backEnd.schemes.empty(); });
}

}  // namespace quarvel::store
