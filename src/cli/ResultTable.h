// The rows a subcommand produces, before a writer puts them in a form. A
// column is a name and a function of the subcommand's own typed row, so a
// column that asks for a value the row does not have fails to compile
// instead of printing an empty cell. The JSON form keeps one entry object a
// row, built by the subcommand from the same typed row.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "results/ResultDocument.h"

namespace quarvel::cli {

// One value of the text and CSV forms: none, a text, a whole number, a real
// number or a truth value.
using TCell = std::variant<std::monostate, std::string, long long, unsigned long long, double, bool>;

// An optional value's cell: none when it is absent.
template <class T>
TCell OptionalCell(const std::optional<T>& value) {
  return value ? TCell(*value) : TCell();
}

// How a cell reads in the text and CSV forms: none is empty, a truth value
// "true" or "false", a real number without a fraction as a whole number
// (scores are whole numbers) and otherwise with the digits that read back
// as the same number.
std::string CellText(const TCell& cell);

// A cell as a JSON value: none is null.
nlohmann::ordered_json CellJson(const TCell& cell);

// A column as the writers see it.
struct TColumnHead {
  std::string csvName;  // the CSV header's name of the column; empty: not in the CSV form
  std::string heading;  // the text form's heading; empty: not shown in text
  bool alignRight = false;
};

// A column of rows of type TRow: its names and the function that gives its
// cell in a row.
template <class TRow>
struct TColumn {
  std::string csvName;
  std::string heading;
  std::function<TCell(const TRow&)> value;
  bool alignRight = false;
};

struct TTableRow {
  std::vector<TCell> cells;  // one a column
  // Lines shown in the text form under the row (a failure's details).
  std::vector<std::string> notes;
};

// What every writer gets.
struct TResultTable {
  results::TDocumentKind kind = results::TDocumentKind::List;
  std::vector<TColumnHead> columns;
  std::vector<TTableRow> rows;
  // The JSON form's entries: usually one a row; a result whose text and
  // CSV forms show one line per cell of each entry (a size sweep) keeps
  // those cells inside each entry.
  std::vector<nlohmann::ordered_json> entries;
  // Lines shown in the text form after the table (a summary).
  std::vector<std::string> summary;
  // Members added to the JSON context object (how the results were measured).
  nlohmann::ordered_json context = nlohmann::ordered_json::object();
};

// Builds a result table from typed rows through its typed columns.
template <class TRow>
class TTableBuilder {
 public:
  TTableBuilder(results::TDocumentKind kind, std::vector<TColumn<TRow>> columns) : columns_(std::move(columns)) {
    table_.kind = kind;
    for (const TColumn<TRow>& column : columns_)
      table_.columns.push_back({column.csvName, column.heading, column.alignRight});
  }

  // A row of every form: its cells, its JSON entry and the notes under it.
  void AddRow(const TRow& row, nlohmann::ordered_json entry, std::vector<std::string> notes = {}) {
    AddLine(row, std::move(notes));
    table_.entries.push_back(std::move(entry));
  }

  // A row of every form whose JSON entry holds just the CSV columns' cells,
  // each under its CSV name.
  void AddFlatRow(const TRow& row) {
    AddLine(row);
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    for (std::size_t c = 0; c < columns_.size(); ++c)
      if (!columns_[c].csvName.empty()) entry[columns_[c].csvName] = CellJson(table_.rows.back().cells[c]);
    table_.entries.push_back(std::move(entry));
  }

  // A row of the text and CSV forms only: its JSON entry is added apart.
  void AddLine(const TRow& row, std::vector<std::string> notes = {}) {
    TTableRow& added = table_.rows.emplace_back();
    for (const TColumn<TRow>& column : columns_) added.cells.push_back(column.value(row));
    added.notes = std::move(notes);
  }

  TResultTable& Table() { return table_; }
  const TResultTable& Table() const { return table_; }

 private:
  std::vector<TColumn<TRow>> columns_;
  TResultTable table_;
};

}  // namespace quarvel::cli
