#include "store/SqliteConnection.h"

#include <sqlite3.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/FileContents.h"

namespace quarvel::store {
namespace {

const TStoreDialect SQLITE_DIALECT{"INTEGER PRIMARY KEY", ""};

constexpr auto BUSY_TIMEOUT = std::chrono::seconds(60);
constexpr int CACHE_KIB = 64 * 1024;
// A wait for another writer is told of once it lasts this long.
constexpr auto WAIT_NOTICED_AFTER = std::chrono::seconds(1);
// SQLite answers "busy" without waiting in a few cases (a connection that
// opens while another one sets up the write-ahead log); such a statement is
// tried again after this pause, within the same minute.
constexpr auto BUSY_RETRY_PAUSE = std::chrono::milliseconds(2);

void CreateFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) throw TStoreError("cannot create the folder of the results store \"" + path + "\": " + error.message());
}

class TSqliteConnection final : public IStoreConnection {
 public:
  TSqliteConnection(const std::string& path, TOpenMode mode) : path_(path) {
    if (mode != TOpenMode::CreateIfMissing && !platform::PathExists(path))
      throw TStoreError("no results store at \"" + path + "\" (import files into it first)");
    if (mode == TOpenMode::CreateIfMissing) CreateFolderOf(path);
    const bool readOnly = mode == TOpenMode::ReadOnly;
    // A file this user may not write is read as it lies: nothing can change
    // it through this connection, and SQLite needs no lock file beside it.
    const bool immutable = readOnly && access(path.c_str(), W_OK) != 0;
    const std::string uri = "file:" + UriPath(path) + (immutable ? "?immutable=1" : "");
    const int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                      (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      (mode == TOpenMode::CreateIfMissing ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(uri.c_str(), &database_, flags, nullptr) != SQLITE_OK) {
      const std::string why = database_ ? sqlite3_errmsg(database_) : "out of memory";
      sqlite3_close(database_);
      throw TStoreError("cannot open the results store \"" + path + "\": " + why);
    }
    sqlite3_busy_handler(database_, &TSqliteConnection::OnBusy, this);
    try {
      // The first read of the file: a file that is no database fails here.
      // A reader leaves the journal as the writers set it.
      if (readOnly)
        Execute("SELECT COUNT(*) FROM sqlite_master");
      else
        Execute("PRAGMA journal_mode=WAL");
      Execute("PRAGMA synchronous=NORMAL");
      // An import's transaction of many files keeps its pages in memory
      // until it commits, and the journals of its statements and savepoints
      // (the pages as they were, to undo one file) stay in memory too,
      // instead of a write to a temporary file for every page touched.
      Execute("PRAGMA cache_size=-" + std::to_string(CACHE_KIB));
      Execute("PRAGMA temp_store=MEMORY");
      Execute("PRAGMA foreign_keys=ON");
    } catch (const TStoreError& error) {
      Close();
      throw;
    }
  }

  ~TSqliteConnection() override { Close(); }

  const TStoreDialect& Dialect() const override { return SQLITE_DIALECT; }

  // IMMEDIATE takes the write lock at the start, so the wait for another writer happens here and
  // not at the first write. SQLite admits one writer at a time, so the exclusive flag makes no
  // difference.
  void BeginWrite(bool) override { Execute("BEGIN IMMEDIATE"); }
  void Commit() override { Execute("COMMIT"); }
  void Rollback() override { Execute("ROLLBACK"); }

  // Runs Attempt until it is no longer busy or the minute is over.
  template <class Attempt>
  int UntilNotBusy(Attempt attempt) {
    const auto start = std::chrono::steady_clock::now();
    bool noticed = false;
    for (;;) {
      const int status = attempt();
      const auto waited = std::chrono::steady_clock::now() - start;
      if ((status != SQLITE_BUSY && status != SQLITE_LOCKED) || waited > BUSY_TIMEOUT) return status;
      if (!noticed && waited > WAIT_NOTICED_AFTER) NoticeWaitForWriter();
      noticed = noticed || waited > WAIT_NOTICED_AFTER;
      std::this_thread::sleep_for(BUSY_RETRY_PAUSE);
    }
  }

  void Execute(std::string_view sql) override {
    char* message = nullptr;
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const std::string statement(sql);
    const int status = UntilNotBusy([&] {
      // Each attempt may allocate a new message; the one from the attempt before is freed first.
      sqlite3_free(message);
      message = nullptr;
      return sqlite3_exec(database_, statement.c_str(), nullptr, nullptr, &message);
    });
    if (status != SQLITE_OK) {
      const std::string why = message ? message : sqlite3_errmsg(database_);
      sqlite3_free(message);
      Fail(why);
    }
  }

  void QueryEach(std::string_view sql, const std::vector<TValue>& parameters,
                 const std::function<void(const TRow&)>& visit) override {
    // The statement is shared by all calls with the same SQL text, so Visit must not run that text
    // again on this connection while rows are still coming.
    sqlite3_stmt* statement = Prepared(sql);
    // If Visit threw during an earlier call, the statement is still halfway through its rows. A
    // reset keeps the old bindings, so they are cleared apart; a parameter not given is then NULL.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (std::size_t i = 0; i < parameters.size(); ++i) Bind(statement, static_cast<int>(i) + 1, parameters[i]);
    const int columns = sqlite3_column_count(statement);
    // One row object is refilled for each result, so Visit must copy what it wants to keep.
    TRow row(columns);
    bool visited = false;
    for (;;) {
      // A statement that has handed out rows is not started again.
      const int step = visited ? sqlite3_step(statement) : UntilNotBusy([&] {
        const int status = sqlite3_step(statement);
        if (status == SQLITE_BUSY || status == SQLITE_LOCKED) sqlite3_reset(statement);
        return status;
      });
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) {
        // The text is copied before the reset, since later calls on the connection may replace it.
        const std::string why = sqlite3_errmsg(database_);
        sqlite3_reset(statement);
        Fail(why);
      }
      for (int column = 0; column < columns; ++column) row[column] = ColumnValue(statement, column);
      visited = true;
      visit(row);
    }
    sqlite3_reset(statement);
  }

  bool HasTable(const std::string& name) override {
    return !Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", {name}).empty();
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw TStoreError("results store \"" + path_ + "\": " + why);
  }

  void NoticeWaitForWriter() const {
    NoticeWait("waiting for another program that writes to the results store \"" + path_ + "\" (up to a minute)");
  }

  // SQLite's wait for a lock another connection holds: a short pause a try,
  // told of once it lasts, given up after the minute.
  static int OnBusy(void* self, int tries) {
    auto& connection = *static_cast<TSqliteConnection*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) {
      connection.waitStart_ = now;
      connection.waitNoticed_ = false;
    }
    const auto waited = now - connection.waitStart_;
    if (waited > BUSY_TIMEOUT) return 0;
    if (!connection.waitNoticed_ && waited > WAIT_NOTICED_AFTER) {
      connection.waitNoticed_ = true;
      connection.NoticeWaitForWriter();
    }
    std::this_thread::sleep_for(BUSY_RETRY_PAUSE);
    return 1;
  }

  // The path in a file: URI: the characters a URI gives a meaning escaped.
  static std::string UriPath(const std::string& path) {
    std::string escaped;
    for (const char c : path) {
      if (c == '%' || c == '?' || c == '#') {
        char code[4];
        std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
        escaped += code;
      } else {
        escaped += c;
      }
    }
    return escaped;
  }

  void Close() {
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
    sqlite3_close(database_);
    database_ = nullptr;
  }

  // Statements are prepared once per connection and kept.
  sqlite3_stmt* Prepared(std::string_view sql) {
    const auto found = statements_.find(std::string(sql));
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    // Only the first statement in the text is compiled; several in one text need Execute.
    if (sqlite3_prepare_v2(database_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
      Fail(sqlite3_errmsg(database_));
    statements_.emplace(std::string(sql), statement);
    return statement;
  }

  // SQLITE_STATIC makes SQLite read the text in place without a copy. That holds because the
  // parameters outlive the stepping in QueryEach, and the next use clears the bindings before it
  // steps.
  void Bind(sqlite3_stmt* statement, int index, const TValue& value) {
    int status = SQLITE_OK;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
      status = sqlite3_bind_int64(statement, index, *integer);
    else if (const auto* number = std::get_if<double>(&value))
      status = sqlite3_bind_double(statement, index, *number);
    else if (const auto* text = std::get_if<std::string>(&value))
      status = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    else
      status = sqlite3_bind_null(statement, index);
    if (status != SQLITE_OK) Fail(sqlite3_errmsg(database_));
  }

  static TValue ColumnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
      case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
      case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
      case SQLITE_NULL:
        return std::monostate{};
      default: {
        // The text is fetched before its byte count, so the count fits the converted text, and
        // zero bytes inside it are kept. Blobs take this path too.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
      }
    }
  }

  std::string path_;
  sqlite3* database_ = nullptr;
  std::chrono::steady_clock::time_point waitStart_;
  bool waitNoticed_ = false;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<IStoreConnection> OpenSqliteStore(const std::string& path, TOpenMode mode) {
  return std::make_unique<TSqliteConnection>(path, mode);
}

}  // namespace quarvel::store
