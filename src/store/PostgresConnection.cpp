/*
 * Implements the store's connection on libpq: one connection is opened in the constructor and
 * closed in the destructor, and statements run on it one after another. Parameters and columns
 * travel as text and are converted here. Each result goes through one check that turns failure
 * into an exception, with conflicts between transactions as a type of their own so that a caller
 * can tell them apart. Server messages have the password masked before they are thrown.
 */
#include "store/PostgresConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

#include "store/StoreLocation.h"

namespace quarvel::store {
namespace {

// Seconds to wait for an unreachable server unless the URL says otherwise.
constexpr const char* CONNECT_TIMEOUT = "10";
// The advisory lock that keeps every other writer out while the schema
// changes (any number of the program's own choosing).
constexpr const char* MIGRATION_LOCK = "SELECT pg_advisory_xact_lock(7406126291)";
// Type numbers of the server's integer and floating-point columns.
constexpr Oid INT8_TYPE = 20, INT2_TYPE = 21, INT4_TYPE = 23, FLOAT4_TYPE = 700, FLOAT8_TYPE = 701;
// With these two states the server gives up a transaction because of concurrent ones, so the same
// work may succeed when the whole transaction is run again.
constexpr const char* DEADLOCK_DETECTED = "40P01";
constexpr const char* SERIALIZATION_FAILURE = "40001";

// "?1" -> "$1": the statements are written once for both back ends (the
// program's own statements, with no question mark inside a literal).
std::string ServerNotation(std::string_view sql) {
  std::string converted(sql);
  for (char& c : converted)
    if (c == '?') c = '$';
  return converted;
}

// Owns one PGresult and frees it even when the check or a visitor throws. Copying is disabled
// because two owners would clear the same result twice; PQclear accepts null.
class TResult {
 public:
  explicit TResult(PGresult* result) : result_(result) {}
  ~TResult() { PQclear(result_); }
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;
  PGresult* get() const { return result_; }

 private:
  PGresult* result_;
};

class TPostgresConnection final : public IStoreConnection {
 public:
  explicit TPostgresConnection(const std::string& url) : shownUrl_(MaskedLocation(url)), password_(PasswordOf(url)) {
    // For a repeated keyword libpq keeps the last value, so the timeout stands before dbname: a
    // connect_timeout in the URL replaces the 10 seconds.
    const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
    const char* values[] = {CONNECT_TIMEOUT, "quarvel-cli", url.c_str(), nullptr};
    // The 1 makes libpq expand dbname as a connection string instead of taking the URL for a
    // database name.
    connection_ = PQconnectdbParams(keywords, values, 1);
    if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
      // The message belongs to the connection, so it is copied before PQfinish. A failed
      // connection must be released here, since the destructor does not run when the constructor
      // throws.
      const std::string why = connection_ ? Trimmed(PQerrorMessage(connection_)) : "out of memory";
      PQfinish(connection_);
      throw TStoreError("cannot reach the results store " + shownUrl_ + ": " + Masked(why));
    }
    // Notices ("relation already exists, skipping") are not for the user.
    PQsetNoticeProcessor(connection_, [](void*, const char*) {}, nullptr);
  }

  ~TPostgresConnection() override { PQfinish(connection_); }

  TDialect Dialect() const override { return TDialect::Postgres; }

  void BeginWrite(bool exclusive) override {
    Execute("BEGIN");
    // The lock belongs to the transaction, so it must follow BEGIN, and the server releases it at
    // commit or rollback.
    if (exclusive) Execute(MIGRATION_LOCK);
  }
  void Commit() override { Execute("COMMIT"); }
  void Rollback() override { Execute("ROLLBACK"); }

  void Execute(std::string_view sql) override {
    // A string_view need not end in a zero byte, which PQexec needs, hence the copy.
    const TResult result(PQexec(connection_, std::string(sql).c_str()));
    Check(result.get());
  }

  // The whole result is fetched before the first visit. One row object is reused for all visits,
  // so a visitor must copy what it wants to keep.
  void QueryEach(std::string_view sql, const std::vector<TValue>& parameters,
                 const std::function<void(const TRow&)>& visit) override {
    // Holds the texts that the pointers below refer to. It gets its full size at once, because
    // growing it could move the strings and leave those pointers dangling.
    std::vector<std::string> texts(parameters.size());
    std::vector<const char*> values(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      const TValue& value = parameters[i];
      if (std::holds_alternative<std::monostate>(value)) {
        // A null pointer is SQL NULL to libpq, distinct from an empty text.
        values[i] = nullptr;
        continue;
      }
      if (const auto* number = std::get_if<double>(&value)) {
        // The shortest text that reads back as the same number, whatever the
        // locale.
        char digits[32];
        const auto written = std::to_chars(digits, digits + sizeof digits, *number);
        // to_chars writes no closing zero byte, so the end comes from its result.
        texts[i].assign(digits, written.ptr);
      } else {
        texts[i] = TextOf(value);
      }
      values[i] = texts[i].c_str();
    }
    // Without parameter types the server infers them; the final 0 asks for text results, which
    // ColumnValue expects.
    const TResult result(PQexecParams(connection_, ServerNotation(sql).c_str(), static_cast<int>(values.size()),
                                      nullptr, values.data(), nullptr, nullptr, 0));
    Check(result.get());
    const int rows = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    TRow row(columns);
    for (int r = 0; r < rows; ++r) {
      for (int column = 0; column < columns; ++column) row[column] = ColumnValue(result.get(), r, column);
      visit(row);
    }
  }

  bool HasTable(const std::string& name) override {
    // Looks only in the current schema: a table of the same name in another one does not count.
    return !Query("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = ?1",
                  {name})
                .empty();
  }

 private:
  // libpq ends its messages with a line break and may spread them over several lines; this makes
  // one line.
  static std::string Trimmed(const char* text) {
    std::string trimmed = text ? text : "";
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == ' ')) trimmed.pop_back();
    for (char& c : trimmed)
      if (c == '\n') c = ' ';
    return trimmed;
  }

  // A message never shows the password, even where the server repeats it.
  std::string Masked(std::string text) const {
    // An empty search text would match at every position.
    if (password_.empty()) return text;
    // The search resumes behind the three asterisks, so a password that itself consists of
    // asterisks cannot match its own replacement forever.
    for (std::size_t at = text.find(password_); at != std::string::npos; at = text.find(password_, at + 3))
      text.replace(at, password_.size(), "***");
    return text;
  }

  void Check(PGresult* result) const {
    // libpq returns a null result when it could not make one; the reason then stands in the
    // connection.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    const std::string why = Masked(Trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(connection_)));
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string message = "results store " + shownUrl_ + ": " + why;
    // Errors raised by libpq itself, such as a lost connection, carry no state, so the pointer is
    // tested before it is compared.
    if (state && (std::strcmp(state, DEADLOCK_DETECTED) == 0 || std::strcmp(state, SERIALIZATION_FAILURE) == 0))
      throw TStoreConflict(message);
    throw TStoreError(message);
  }

  static TValue ColumnValue(PGresult* result, int row, int column) {
    // Tested first because PQgetvalue gives an empty string for NULL as well.
    if (PQgetisnull(result, row, column)) return std::monostate{};
    const char* text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
      case INT2_TYPE:
      case INT4_TYPE:
      case INT8_TYPE: {
        std::int64_t integer = 0;
        std::from_chars(text, text + std::strlen(text), integer);
        return integer;
      }
      case FLOAT4_TYPE:
      case FLOAT8_TYPE: {
        double number = 0;
        std::from_chars(text, text + std::strlen(text), number);
        return number;
      }
      default:
        // Types not listed above stay text as the server wrote them.
        return std::string(text, static_cast<std::size_t>(PQgetlength(result, row, column)));
    }
  }

  std::string shownUrl_;
  std::string password_;
  PGconn* connection_ = nullptr;
};

}  // namespace

std::unique_ptr<IStoreConnection> OpenPostgresStore(const std::string& url) {
  // Connects before it returns, so an unreachable server raises TStoreError here and not at the
  // first statement.
  return std::make_unique<TPostgresConnection>(url);
}

}  // namespace quarvel::store
