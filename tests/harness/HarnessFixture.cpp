/*
 * Splits a report line at its TABs and keeps empty columns, so a line without a TAB comes back as
 * one column.
 */
#include "harness/HarnessFixture.h"

namespace quarvel::testing {

std::vector<std::string> Columns(const std::string& line) {
  std::vector<std::string> columns;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    columns.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return columns;
    start = tab + 1;
  }
}

}  // namespace quarvel::testing
