/*
 * Converts the values of a row to text or numbers, and holds the parts that every back end shares.
 * Query collects the rows of the back end's QueryEach, and TWriteTransaction wraps its begin,
 * commit and rollback in a scope.
 */
#include "store/StoreConnection.h"

#include <cmath>

namespace quarvel::store {

std::string TextOf(const TValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
  if (const auto* number = std::get_if<double>(&value)) return std::to_string(*number);
  return {};
}

std::optional<double> NumberOf(const TValue& value) {
  if (const auto* number = std::get_if<double>(&value)) return *number;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return static_cast<double>(*integer);
  if (const auto* text = std::get_if<std::string>(&value)) {
    try {
      // Reads a leading number and ignores what follows: "12 ms" gives 12, while "ms" throws and
      // so gives nothing.
      return std::stod(*text);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::int64_t IntegerOf(const TValue& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (const auto* number = std::get_if<double>(&value)) return std::llround(*number);
  if (const auto* text = std::get_if<std::string>(&value)) return std::stoll(*text);
  return 0;
}

std::vector<TRow> IStoreConnection::Query(std::string_view sql, const std::vector<TValue>& parameters) {
  std::vector<TRow> rows;
  QueryEach(sql, parameters, [&rows](const TRow& row) { rows.push_back(row); });
  return rows;
}

TWriteTransaction::TWriteTransaction(IStoreConnection& connection, bool exclusive) : connection_(connection) {
  // If this throws, the destructor does not run, so nothing is rolled back that never began.
  connection_.BeginWrite(exclusive);
}

TWriteTransaction::~TWriteTransaction() {
  if (!open_) return;
  try {
    connection_.Rollback();
  } catch (const std::exception&) {
    // The connection is gone; the server or the file drops the
    // transaction by itself.
  }
}

void TWriteTransaction::Commit() {
  connection_.Commit();
  // Reached only when the commit succeeded; after a failed one the destructor still rolls back.
  open_ = false;
}

}  // namespace quarvel::store
