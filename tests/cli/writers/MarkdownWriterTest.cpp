// The Markdown form: the summary above a table of the text form's columns,
// numbers aligned right, notes after the table, markup in cells escaped.
#include <gtest/gtest.h>

#include "support/SmallResultTable.h"

namespace quarvel::testing {
namespace {

// Compares the Markdown of the small shared table with the exact text expected, then puts awkward
// names through the same table and asks which document kinds the form accepts. An entry's null or
// absent value becomes an empty cell, so each row keeps its four columns.
TEST(MarkdownWriter, WritesTheSummaryAboveATableOfTheTextColumns) {
  EXPECT_EQ(WrittenAs("markdown", SmallResultTable("plain")),
            "- lower is faster\n"
            "\n"
            "| index | name | total | failed |\n"
            "| ---: | --- | ---: | --- |\n"
            "| 7 | PosEx\\_Vell\\_IA32\\_6\\_a | 410 | false |\n"
            "|  | plain |  | true |\n"
            "\n"
            "- fault: signal 11 (SIGSEGV)\n");
}

TEST(MarkdownWriter, KeepsEveryCellInsideItsColumn) {
  const struct {
    std::string name, cell, why;
  } cases[] = {
      {"a|b", "a\\|b", "a bar would end the cell"},
      {"two\nlines", "two lines", "a line break would end the row"},
      {"<script>", "&lt;script&gt;", "HTML would be rendered"},
      {"[x](y)", "\\[x\\](y)", "a link would be made"},
  };
  for (const auto& c : cases) {
    const std::string markdown = WrittenAs("markdown", SmallResultTable(c.name));
    // The search spans the empty cells on both sides and the line end, so a name that spilled into
    // another column or row would not be found.
    EXPECT_NE(markdown.find("|  | " + c.cell + " |  | true |\n"), std::string::npos) << c.why << "\n" << markdown;
  }
}

TEST(MarkdownWriter, IsOfferedForBenchAndCompareOnly) {
  // The writer is looked up by form name alone; whether it takes a given kind is a separate
  // question for WritesKind.
  const cli::TResultWriter& writer = cli::ResultWriter("markdown");
  EXPECT_TRUE(cli::WritesKind(writer, results::TDocumentKind::Comparison));
  EXPECT_TRUE(cli::WritesKind(writer, results::TDocumentKind::Benchmark));
  EXPECT_FALSE(cli::WritesKind(writer, results::TDocumentKind::Sweep));
  EXPECT_FALSE(cli::WritesKind(writer, results::TDocumentKind::Validation));
}

}  // namespace
}  // namespace quarvel::testing
