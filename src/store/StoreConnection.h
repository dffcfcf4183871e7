// One connection to a results store, whatever holds it. The store's logic
// (schema, import, queries) is written once against this interface; each
// back end runs the statements with bound parameters, never with values
// spliced into the SQL text. Statements write their parameters as ?1, ?2...
// and the back end maps them to its own notation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quarvel::store {

using TValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using TRow = std::vector<TValue>;

// How a command opens a store: an import creates a missing one (a file
// and its folder); a read command changes nothing, not even the schema or
// the journal, and works on a store it may not write.
enum class TOpenMode { CreateIfMissing, ExistingOnly, ReadOnly };

// What the schema's statements say differently on one back end.
struct TStoreDialect {
  // The type of a key column the back end numbers by itself.
  const char* keyColumn;
  // What ends a SELECT that keeps other writers off its rows until the
  // transaction ends; empty where a writer holds the whole store anyway.
  const char* lockRows;
};

// An error of the store itself: it cannot be opened or reached, or a
// statement failed. The message names the store (a server's password
// masked).
class TStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A transaction that the server ended because another one held what it
// needed (a deadlock); running it again may succeed.
class TStoreConflict : public TStoreError {
 public:
  using TStoreError::TStoreError;
};

class IStoreConnection {
 public:
  virtual ~IStoreConnection() = default;
  virtual const TStoreDialect& Dialect() const = 0;
  // A transaction that writes; Exclusive also keeps every other writer out
  // until it ends (for the schema's migrations).
  virtual void BeginWrite(bool exclusive) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // Runs a statement without parameters or rows (schema changes).
  virtual void Execute(std::string_view sql) = 0;
  // Runs a statement with its parameters and hands each row to Visit, one
  // after the other (the row is valid during the call).
  virtual void QueryEach(std::string_view sql, const std::vector<TValue>& parameters,
                         const std::function<void(const TRow&)>& visit) = 0;
  // The same, every row at once.
  std::vector<TRow> Query(std::string_view sql, const std::vector<TValue>& parameters);
  // True when the store holds a table of that name.
  virtual bool HasTable(const std::string& name) = 0;

  // Called once when a statement starts to wait for another program (a
  // writer of the file, or one that changes the schema), with what it waits
  // for; nothing is told when no wait lasts long enough to notice.
  void SetWaitNotice(std::function<void(const std::string&)> notice) { waitNotice_ = std::move(notice); }

 protected:
  void NoticeWait(const std::string& what) const {
    if (waitNotice_) waitNotice_(what);
  }

 private:
  std::function<void(const std::string&)> waitNotice_;
};

// A value from a row: the text, the number, or nothing for NULL.
std::string TextOf(const TValue& value);
std::optional<double> NumberOf(const TValue& value);
std::int64_t IntegerOf(const TValue& value);

// Keeps a write transaction open until Commit; rolls it back otherwise.
class TWriteTransaction {
 public:
  TWriteTransaction(IStoreConnection& connection, bool exclusive);
  ~TWriteTransaction();
  TWriteTransaction(const TWriteTransaction&) = delete;
  TWriteTransaction& operator=(const TWriteTransaction&) = delete;
  void Commit();

 private:
  IStoreConnection& connection_;
  bool open_ = true;
};

}  // namespace quarvel::store
