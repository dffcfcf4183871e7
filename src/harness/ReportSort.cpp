#include <string>
#include <utility>
#include <vector>

#include "harness/MainForm.h"
#include "harness/ReportLine.h"
#include "harness/TextFormat.h"

namespace quarvel {

// The report is ordered as repeated passes of neighbour exchanges would
// order it (stable, ascending by key), but every key is converted once and
// the exchanges are those of an insertion: each line moves up past the
// lines with a larger key, one neighbour exchange at a time. That is the
// same number of exchanges and the same final order. The exchanges are made
// on a copy of the lines, which then replaces the report in one step: an
// exchange in the window's text costs far more than one in memory.
//
// A key that is no number stops the sort where the first pass would meet
// it: that pass converts the keys in line order, carrying the largest key
// so far downwards, so it fails at the first unconvertible line after
// making the exchanges of the lines above it. Those exchanges are in the
// report when the error leaves.
void TMainForm::SortRichEdit() {
  const char separator = environment_.DecimalSeparator();
  std::vector<std::string> report = window_.ReportLines();
  std::vector<long double> keys(report.size());
  bool exchanged = false;
  auto exchangeWithNext = [&](std::size_t line) {
    std::swap(report[line], report[line + 1]);
    std::swap(keys[line], keys[line + 1]);
    exchanged = true;
  };
  auto showExchanges = [&] {
    if (exchanged) window_.ReportReplaceLines(report);
  };

  std::size_t convertible = 0;  // the leading lines whose keys convert
  while (convertible < report.size() && TryParseFloat(KeyTextOf(report[convertible]), separator, keys[convertible]))
    ++convertible;
  if (convertible < report.size()) {
    for (std::size_t line = 0; line + 1 < convertible; ++line)
      if (keys[line + 1] < keys[line]) exchangeWithNext(line);
    showExchanges();
    StrToFloat(KeyTextOf(report[convertible]), separator);  // raises the conversion error
  }

  for (std::size_t line = 1; line < report.size(); ++line)
    for (std::size_t position = line; position > 0 && keys[position] < keys[position - 1]; --position)
      exchangeWithNext(position - 1);
  showExchanges();
}

}  // namespace quarvel
