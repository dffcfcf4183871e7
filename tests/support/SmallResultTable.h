// A small result table for the tests of the writers: two rows, one complete
// and one with empty cells and a note under it.
#pragma once

#include <string>

#include "cli/ResultTable.h"

namespace quarvel::testing {

cli::TResultTable SmallResultTable(const std::string& secondName = "a, \"quoted\"\nname");

// The writer of that --format name applied to the table, with a fixed
// context for the forms that write one.
std::string WrittenAs(const std::string& format, const cli::TResultTable& table);

}  // namespace quarvel::testing
