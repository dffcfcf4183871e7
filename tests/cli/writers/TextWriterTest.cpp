// The text form: aligned columns, notes under their rows, the summary.
#include <gtest/gtest.h>

#include "support/SmallResultTable.h"

namespace quarvel::testing {
namespace {

// Compares the complete text output, so padding, blank lines and order all count, for a filled
// table and an emptied one.
TEST(TextWriter, AlignsTheShownColumnsAndPutsNotesUnderTheirRows) {
  // PosEx_Vell_IA32_6_a makes the name column 19 wide; the 17-character name gets two spaces of
  // padding, and its empty total still fills five.
  EXPECT_EQ(WrittenAs("text", SmallResultTable("PosEx (broken.so)")),
            "index  name                 total  failed\n"
            "    7  PosEx_Vell_IA32_6_a    410  false\n"
            "       PosEx (broken.so)           true\n"
            "    fault: signal 11 (SIGSEGV)\n"
            "\n"
            "lower is faster\n");
}

TEST(TextWriter, ATableWithoutRowsOrSummaryIsItsHeadingLine) {
  cli::TResultTable table = SmallResultTable();
  table.rows.clear();
  table.summary.clear();
  EXPECT_EQ(WrittenAs("text", table), "index  name  total  failed\n")
      << "columns are as wide as their headings; the last one has no padding";
}

}  // namespace
}  // namespace quarvel::testing
