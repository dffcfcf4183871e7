// Printing the report: where the job goes, and how the lines are laid out on
// the pages.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace quarvel::ui {

// The printer a print job goes to; null when there is none.
using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;

// The system's default printer, or null when none is selected.
std::unique_ptr<QPrinter> DefaultPrinter();

// Prints the lines as one job titled Title, page after page; a field after a
// TAB starts at the next tab stop (in points) right of the text before it.
// Raises std::runtime_error when the printer cannot take the job.
void PrintReportLines(QPrinter& printer, const std::vector<std::string>& lines,
                      const std::vector<int>& tabStopsInPoints, const std::string& title);

}  // namespace quarvel::ui
