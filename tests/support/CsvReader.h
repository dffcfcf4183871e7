// A strict reader of RFC 4180 CSV (quoted fields, doubled quotes, CR LF or
// LF line ends), for reading the terminal program's CSV back.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace quarvel::testing {

using CsvRows = std::vector<std::vector<std::string>>;

// Raises std::invalid_argument for a quote inside an unquoted field, text
// after a closing quote, or an unterminated quoted field.
inline CsvRows ReadCsv(const std::string& text) {
  CsvRows rows;
  std::vector<std::string> row;
  std::string field;
  std::size_t i = 0;
  bool fieldStarted = false;
  auto endField = [&] {
    row.push_back(field);
    field.clear();
    fieldStarted = false;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' && !fieldStarted && field.empty()) {
      ++i;
      while (true) {
        if (i >= text.size()) throw std::invalid_argument("unterminated quoted field");
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
      fieldStarted = true;
      if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
        throw std::invalid_argument("text after a closing quote");
      continue;
    }
    if (c == '"') throw std::invalid_argument("quote inside an unquoted field");
    if (c == ',') {
      endField();
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      endField();
      rows.push_back(std::move(row));
      row.clear();
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    field += c;
    fieldStarted = true;
    ++i;
  }
  if (fieldStarted || !row.empty()) {
    endField();
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quarvel::testing
