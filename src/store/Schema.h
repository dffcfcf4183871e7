// The store's one schema, built by numbered migrations from the first
// version on. Every connection brings the store up to the newest version it
// knows before it reads or writes; a store written by a later program is
// refused untouched.
#pragma once

#include "store/StoreConnection.h"

namespace quarvel::store {

// The newest schema version this program knows.
int LatestSchemaVersion();

// Applies the migrations the store lacks up to version UpTo, all in one
// transaction that keeps other writers out (so that programs starting at
// once migrate only once). Raises TStoreError for a store of a later schema
// version than this program knows.
void MigrateStore(IStoreConnection& connection, int upTo = LatestSchemaVersion());

// The version a store is at (0 for an empty one).
int SchemaVersionOf(IStoreConnection& connection);

}  // namespace quarvel::store
