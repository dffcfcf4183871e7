// The order of a report: lines sorted by their key (the number after the
// last TAB), shared by the window's SortRichEdit and the terminal program.
#pragma once

#include <string>
#include <vector>

namespace quarvel {

// Stable ascending sort of Lines by key, read with the user's decimal
// separator. A key that is no number raises "'%s' is not a valid floating
// point value" and leaves Lines with the exchanges made so far, as the
// window's sort leaves its report.
void SortReportLines(std::vector<std::string>& Lines, char DecimalSeparator);

}  // namespace quarvel
