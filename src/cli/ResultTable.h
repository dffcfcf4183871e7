// The rows a subcommand produces, before they are written as text, JSON or
// CSV. Every row is a JSON object; the columns pick the values the text and
// CSV forms show, by JSON pointer, so the three forms always agree.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quarvel::cli {

struct TColumn {
  std::string pointer;   // where the value lies in a row, e.g. "/failure/test"
  std::string csvName;   // the CSV header's name of the column; empty: not in the CSV form
  std::string heading;   // the text form's heading; empty: not shown in text
  bool alignRight = false;
};

struct TResultTable {
  std::string kind;                         // "list", "validation", "benchmark"
  std::vector<TColumn> columns;
  std::vector<nlohmann::ordered_json> rows;
  // Lines shown in the text form under a row (a failure's details); one
  // entry per row, empty for none.
  std::vector<std::vector<std::string>> notes;
  // Lines shown in the text form after the table (a summary).
  std::vector<std::string> summary;
  // The JSON form's entries where they are not the rows: a result whose
  // text and CSV forms show one line per cell of each entry (a size sweep)
  // keeps its cells inside each entry here. Empty: the rows are the entries.
  std::vector<nlohmann::ordered_json> jsonEntries;
  // Members added to the JSON context object (how the results were measured).
  nlohmann::ordered_json context = nlohmann::ordered_json::object();

  void AddRow(nlohmann::ordered_json row, std::vector<std::string> rowNotes = {}) {
    rows.push_back(std::move(row));
    notes.push_back(std::move(rowNotes));
  }
};

}  // namespace quarvel::cli
