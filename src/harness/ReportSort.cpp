#include "harness/ReportSort.h"

#include <utility>

#include "harness/MainForm.h"
#include "harness/ReportLine.h"
#include "sysinfo/TextFormat.h"

namespace quarvel {

// The report is ordered as repeated passes of neighbour exchanges would
// order it (stable, ascending by key), but every key is converted once and
// the exchanges are those of an insertion: each line moves up past the
// lines with a larger key, one neighbour exchange at a time. That is the
// same number of exchanges and the same final order.
//
// A key that is no number stops the sort where the first pass would meet
// it: that pass converts the keys in line order, carrying the largest key
// so far downwards, so it fails at the first unconvertible line after
// making the exchanges of the lines above it.
void SortReportLines(std::vector<std::string>& Lines, char DecimalSeparator) {
  std::vector<long double> keys(Lines.size());
  auto exchangeWithNext = [&](std::size_t line) {
    std::swap(Lines[line], Lines[line + 1]);
    std::swap(keys[line], keys[line + 1]);
  };

  std::size_t convertible = 0;  // the leading lines whose keys convert
  while (convertible < Lines.size() &&
         TryParseFloat(KeyTextOf(Lines[convertible]), DecimalSeparator, keys[convertible]))
    ++convertible;
  if (convertible < Lines.size()) {
    for (std::size_t line = 0; line + 1 < convertible; ++line)
      if (keys[line + 1] < keys[line]) exchangeWithNext(line);
    StrToFloat(KeyTextOf(Lines[convertible]), DecimalSeparator);  // raises the conversion error
  }

  for (std::size_t line = 1; line < Lines.size(); ++line)
    for (std::size_t position = line; position > 0 && keys[position] < keys[position - 1]; --position)
      exchangeWithNext(position - 1);
}

// The exchanges are made on a copy of the lines, which then replaces the
// report in one step (also when the sort raises, so that the exchanges
// made so far are in the report): an exchange in the window's text costs
// far more than one in memory. An exchange never undoes an earlier one, so
// the copy differs from the report exactly when a line was exchanged.
void TMainForm::SortRichEdit() {
  const std::vector<std::string> report = window_.ReportLines();
  std::vector<std::string> sorted = report;
  try {
    SortReportLines(sorted, environment_.DecimalSeparator());
  } catch (...) {
    if (sorted != report) window_.ReportReplaceLines(sorted);
    throw;
  }
  if (sorted != report) window_.ReportReplaceLines(sorted);
}

}  // namespace quarvel
