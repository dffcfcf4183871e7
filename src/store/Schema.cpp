/*
 * Builds and upgrades the store's tables from a fixed list of numbered migrations. MigrateStore
 * compares the version recorded in store_migrations with the list and runs each missing migration
 * in order: its statements, its fill function if it has one, then a row that records it. All of
 * this happens in one transaction, so a failure on the way records no migration as done. The
 * list's order matters, since later migrations alter or refer to tables that earlier ones create.
 */
#include "store/Schema.h"

#include <iterator>
#include <string>

#include "platform/IsoTime.h"
#include "store/EntryMedians.h"
#include "store/RunFacts.h"

namespace quarvel::store {
namespace {

// One step of the schema. Its fill function meets the tables as they stand at that version, not at
// the newest one, so it may use only columns that exist by then.
struct TMigration {
  // Must rise from row to row: LatestSchemaVersion takes the last row's number, and MigrateStore
  // runs the rows in the order they are listed.
  int version;
  // Stored in store_migrations beside the version, for people to read; no decision depends on it.
  const char* description;
  // The statements; "{ID}" stands for the back end's own key column.
  const char* sql;
  // What the statements cannot say alike on every back end, run after them
  // in the same transaction; null for none.
  void (*fill)(IStoreConnection& connection);
};

// Run times as instants for the runs and sweeps stored before they had one.
void FillRunInstants(IStoreConnection& connection) {
  // A parameter cannot stand for a table name, so the name is joined into the text; it comes only
  // from this fixed list.
  for (const char* table : {"runs", "sweeps"}) {
    const std::string update = std::string("UPDATE ") + table + " SET run_instant = ?1 WHERE id = ?2";
    // A run time that UtcInstantOf cannot read leaves run_instant null, and the migration goes on
    // with the next row. A time without an offset is filled in as if it were UTC.
    for (const TRow& row :
         connection.Query(std::string("SELECT id, run_time FROM ") + table + " WHERE run_time IS NOT NULL", {}))
      if (const std::optional<std::int64_t> instant = UtcInstantOf(TextOf(row[1])))
        connection.Query(update, {*instant, row[0]});
  }
}

// Append only: a migration that has shipped is never changed; a change of
// the schema is a new row.
constexpr TMigration MIGRATIONS[] = {
    {1, "machines, runs and their results",
     R"SQL(
CREATE TABLE machines (
  id {ID},
  machine_key TEXT NOT NULL UNIQUE,
  label TEXT,
  processor_class TEXT NOT NULL,
  target_class TEXT NOT NULL,
  cpu_name TEXT NOT NULL
);
CREATE TABLE runs (
  id {ID},
  machine_id BIGINT NOT NULL REFERENCES machines (id),
  content_hash TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL CHECK (kind IN ('validation', 'benchmark')),
  source_file TEXT NOT NULL,
  block_number BIGINT NOT NULL,
  program TEXT NOT NULL,
  version TEXT NOT NULL,
  compiler_settings TEXT NOT NULL,
  os TEXT NOT NULL,
  cpu TEXT NOT NULL,
  cpu_extensions TEXT NOT NULL,
  date_text TEXT NOT NULL,
  run_time TEXT,
  imported_at TEXT NOT NULL
);
CREATE INDEX runs_by_machine ON runs (machine_id);
CREATE TABLE results (
  run_id BIGINT NOT NULL REFERENCES runs (id),
  position BIGINT NOT NULL,
  entry TEXT NOT NULL,
  alignment_digit TEXT NOT NULL,
  verdict TEXT,
  figure_kind TEXT CHECK (figure_kind IN ('score', 'time_per_call_ns')),
  score1 DOUBLE PRECISION,
  score2 DOUBLE PRECISION,
  figure DOUBLE PRECISION,
  failed BIGINT NOT NULL,
  PRIMARY KEY (run_id, position)
);
CREATE INDEX results_by_entry ON results (entry);
)SQL",
     nullptr},
    {2, "size sweeps: their contestants and cells",
     R"SQL(
CREATE TABLE sweeps (
  id {ID},
  machine_id BIGINT NOT NULL REFERENCES machines (id),
  content_hash TEXT NOT NULL UNIQUE,
  source_file TEXT NOT NULL,
  program TEXT NOT NULL,
  version TEXT NOT NULL,
  compiler_settings TEXT NOT NULL,
  os TEXT NOT NULL,
  cpu TEXT NOT NULL,
  cpu_extensions TEXT NOT NULL,
  date_text TEXT NOT NULL,
  run_time TEXT,
  imported_at TEXT NOT NULL,
  repetitions BIGINT NOT NULL,
  cold_bytes BIGINT,
  last_level_cache_bytes BIGINT,
  read_loop_loads TEXT
);
CREATE INDEX sweeps_by_machine ON sweeps (machine_id);
CREATE TABLE sweep_contestants (
  sweep_id BIGINT NOT NULL REFERENCES sweeps (id),
  position BIGINT NOT NULL,
  name TEXT NOT NULL,
  role TEXT NOT NULL,
  failure TEXT,
  PRIMARY KEY (sweep_id, position)
);
CREATE TABLE sweep_cells (
  sweep_id BIGINT NOT NULL,
  contestant BIGINT NOT NULL,
  size_bytes BIGINT NOT NULL,
  pattern_kind TEXT NOT NULL,
  state TEXT NOT NULL,
  gbps_median DOUBLE PRECISION NOT NULL,
  gbps_low DOUBLE PRECISION NOT NULL,
  gbps_high DOUBLE PRECISION NOT NULL,
  ns_median DOUBLE PRECISION NOT NULL,
  ns_low DOUBLE PRECISION NOT NULL,
  ns_high DOUBLE PRECISION NOT NULL,
  share_median DOUBLE PRECISION,
  share_low DOUBLE PRECISION,
  share_high DOUBLE PRECISION,
  PRIMARY KEY (sweep_id, contestant, size_bytes, pattern_kind, state),
  FOREIGN KEY (sweep_id, contestant) REFERENCES sweep_contestants (sweep_id, position)
);
)SQL",
     nullptr},
    {3, "run times as instants, and how sure repeated runs are",
     R"SQL(
ALTER TABLE runs ADD COLUMN run_instant BIGINT;
ALTER TABLE runs ADD COLUMN noise_floor DOUBLE PRECISION;
ALTER TABLE runs ADD COLUMN core_shared DOUBLE PRECISION;
ALTER TABLE runs ADD COLUMN noise_warnings TEXT;
ALTER TABLE sweeps ADD COLUMN run_instant BIGINT;
ALTER TABLE results ADD COLUMN figure_low DOUBLE PRECISION;
ALTER TABLE results ADD COLUMN figure_high DOUBLE PRECISION;
ALTER TABLE results ADD COLUMN rounds BIGINT;
CREATE INDEX runs_by_instant ON runs (run_instant);
)SQL",
     FillRunInstants},
    {4, "each machine's median per entry and kind of figure",
     R"SQL(
CREATE TABLE entry_medians (
  machine_id BIGINT NOT NULL REFERENCES machines (id),
  figure_kind TEXT NOT NULL,
  entry TEXT NOT NULL,
  median DOUBLE PRECISION NOT NULL,
  runs BIGINT NOT NULL,
  noisy_runs BIGINT NOT NULL,
  PRIMARY KEY (machine_id, figure_kind, entry)
);
CREATE TABLE median_marks (
  machine_id BIGINT PRIMARY KEY REFERENCES machines (id),
  last_run_id BIGINT NOT NULL
);
)SQL",
     RefreshAllEntryMedians},
};

// The statements in SchemaVersionOf and MigrateStore spell this name out themselves, so a new name
// has to be changed there too.
constexpr const char* MIGRATIONS_TABLE = "store_migrations";

// Replaces every "{ID}", so one script can create several tables with keys. On SQLite "id {ID}"
// becomes "id INTEGER PRIMARY KEY".
std::string ForDialect(std::string sql, const TStoreDialect& dialect) {
  const std::string token = "{ID}";
  const std::string id = dialect.keyColumn;
  // The search goes on behind the inserted text, so that text is never searched itself.
  for (std::size_t at = sql.find(token); at != std::string::npos; at = sql.find(token, at + id.size()))
    sql.replace(at, token.size(), id);
  return sql;
}

}  // namespace

int LatestSchemaVersion() { return std::rbegin(MIGRATIONS)->version; }

int SchemaVersionOf(IStoreConnection& connection) {
  // A new store has no such table yet, and selecting from it would raise an error instead of
  // giving 0.
  if (!connection.HasTable(MIGRATIONS_TABLE)) return 0;
  const std::vector<TRow> rows = connection.Query("SELECT MAX(version) FROM store_migrations", {});
  return rows.empty() ? 0 : static_cast<int>(IntegerOf(rows[0][0]));
}

// UpTo can stop the store at an older version: with 2, an empty store gets migrations 1 and 2, and
// a later call with the default adds 3 and 4. It never takes a store back.
void MigrateStore(IStoreConnection& connection, int upTo) {
  // Also the limit for refusing a store, whatever UpTo says.
  const int latest = LatestSchemaVersion();
  // Most connections find the store current and need no write lock.
  if (SchemaVersionOf(connection) == latest) return;
  // Taken before the version is read again, so that no other writer can migrate between that
  // reading and the changes.
  TWriteTransaction transaction(connection, true);
  connection.Execute(
      "CREATE TABLE IF NOT EXISTS store_migrations (version BIGINT PRIMARY KEY, description TEXT NOT NULL, "
      "applied_at TEXT NOT NULL)");
  // The first reading was made without the lock, and another program may have migrated since; then
  // the loop finds nothing left to do. In a table just created MAX gives null, and IntegerOf has
  // to turn that into a number below 1 for migration 1 to run.
  const int current = SchemaVersionOf(connection);
  // A store of a later version passes the early return, which tests for equality only, and is
  // stopped here before any migration runs.
  if (current > latest)
    throw TStoreError("the results store has schema version " + std::to_string(current) +
                      ", later than this program knows (" + std::to_string(latest) +
                      "); use a later quarvel-cli with it");
  for (const TMigration& migration : MIGRATIONS) {
    // A store at version 2 with UpTo 4 skips 1 and 2 and runs 3 and 4.
    if (migration.version <= current || migration.version > upTo) continue;
    // Execute takes the whole script with its many statements; the single INSERT below goes
    // through Query, which takes parameters.
    connection.Execute(ForDialect(migration.sql, connection.Dialect()));
    // Has to follow the statements: FillRunInstants writes the run_instant column they have just
    // added. In a new store it finds no rows.
    if (migration.fill) migration.fill(connection);
    // One row for each migration, not just the newest, so the table also shows when each was
    // applied. SchemaVersionOf reads the highest.
    connection.Query("INSERT INTO store_migrations (version, description, applied_at) VALUES (?1, ?2, ?3)",
                     {std::int64_t{migration.version}, std::string(migration.description),
                      platform::LocalDateTimeIso8601()});
  }
  // Reached only when every migration went through; an exception before it leaves the function
  // without committing.
  transaction.Commit();
}

}  // namespace quarvel::store
