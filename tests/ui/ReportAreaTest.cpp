// The report area's lines against what it shows: appending, exchanging and
// clearing keep the view and the byte lines the harness reads in step.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "ui/ReportArea.h"

namespace quarvel::ui {
namespace {

// Reads the lines from the text document block by block, independently of the lines the report
// area keeps itself, so that the tests can compare the two.
std::vector<std::string> ShownLines(const ReportArea& report) {
  std::vector<std::string> lines;
  // An empty QTextDocument still has one empty block. The line count tells an area without lines
  // from one that holds a single empty line.
  if (report.document()->isEmpty() && report.LineCount() == 0) return lines;
  for (QTextBlock block = report.document()->begin(); block.isValid(); block = block.next())
    lines.push_back(block.text().toLatin1().toStdString());
  return lines;
}

class ReportAreaTest : public ::testing::Test {
 protected:
  ReportArea report{nullptr};

  // Compares the stored lines, the shown lines and the count, so a change that reaches only one of
  // them fails.
  void ExpectShown(const std::vector<std::string>& lines) {
    EXPECT_EQ(report.Lines(), lines);
    EXPECT_EQ(ShownLines(report), lines);
    EXPECT_EQ(report.LineCount(), static_cast<int>(lines.size()));
  }
};

TEST_F(ReportAreaTest, StartsWithoutLines) { ExpectShown({}); }

TEST_F(ReportAreaTest, EmptyLinesCountAsLines) {
  report.AppendLine("");
  ExpectShown({""});
  report.AppendLine("");
  ExpectShown({"", ""});
  report.AppendLine("x");
  ExpectShown({"", "", "x"});
}

TEST_F(ReportAreaTest, LineBreaksInATextMakeSeveralLines) {
  // CR LF must count as one break: taken as two, "a\r\nb" would give an empty line between "a" and
  // "b".
  const struct {
    std::string text;
    std::vector<std::string> lines;
    const char* why;
  } cases[] = {
      {"a\r\nb", {"a", "b"}, "CR LF"},
      {"a\nb", {"a", "b"}, "LF"},
      {"a\rb", {"a", "b"}, "CR"},
      {"a\r\n", {"a"}, "a line end after the last line adds no line"},
      {"a\tb\tc", {"a\tb\tc"}, "tabs stay in the line"},
  };
  for (const auto& row : cases) {
    report.ClearLines();
    report.AppendLine(row.text);
    EXPECT_EQ(report.Lines(), row.lines) << row.why;
    EXPECT_EQ(ShownLines(report), row.lines) << row.why;
  }
}

TEST_F(ReportAreaTest, ExchangedLinesAreShownExchanged) {
  for (const char* line : {"first\t1", "second\t22", "third\t333"}) report.AppendLine(line);
  report.ExchangeLines(0, 2);
  ExpectShown({"third\t333", "second\t22", "first\t1"});
  // Exchanging a line with itself is allowed and changes nothing.
  report.ExchangeLines(1, 1);
  ExpectShown({"third\t333", "second\t22", "first\t1"});
  // The last valid index is 2. The call must throw before it changes anything, as the unchanged
  // lines below show.
  EXPECT_THROW(report.ExchangeLines(0, 3), std::out_of_range);
  ExpectShown({"third\t333", "second\t22", "first\t1"});
}

TEST_F(ReportAreaTest, ReplacedLinesAreShownAsReplaced) {
  const std::vector<std::string> start = {"a\t1", "b\t2", "c\t3", "d\t4", "e\t5"};
  const struct {
    std::vector<std::string> lines;
    const char* why;
  } cases[] = {
      {{"a\t1", "e\t5", "b\t2", "c\t3", "d\t4"}, "the last line moved up"},
      {{"e\t5", "a\t1", "b\t2", "c\t3", "d\t4"}, "the last line moved to the top"},
      {{"a\t1", "d\t4", "b\t2", "c\t3", "e\t5"}, "a middle line moved up"},
      {{"b\t2", "a\t1", "c\t3", "d\t4", "e\t5"}, "two neighbours exchanged"},
      {{"e\t5", "d\t4", "c\t3", "b\t2", "a\t1"}, "every line in another place"},
      {{"a\t1", "b\t2", "x\t9", "d\t4", "e\t5"}, "one line changed"},
      {start, "nothing changed"},
      {{"x\t9", "y\t8"}, "fewer lines"},
      {{}, "no lines"},
  };
  for (const auto& c : cases) {
    // Every case starts from the same five lines, so no result depends on the case before it.
    report.ClearLines();
    for (const std::string& line : start) report.AppendLine(line);
    report.ReplaceLines(c.lines);
    EXPECT_EQ(report.Lines(), c.lines) << c.why;
    EXPECT_EQ(ShownLines(report), c.lines) << c.why;
  }
  // The last case left the area without lines, so this replacement fills an empty area and the
  // line appended next must follow it.
  report.ReplaceLines({"p\t1"});
  report.AppendLine("q\t2");
  ExpectShown({"p\t1", "q\t2"});
}

TEST_F(ReportAreaTest, ClearingRemovesEveryLine) {
  report.AppendLine("one");
  report.AppendLine("two");
  report.ClearLines();
  ExpectShown({});
  report.AppendLine("three");
  ExpectShown({"three"});
}

// Bytes above 127 are shown as their Latin-1 characters and read back as
// the same bytes.
TEST_F(ReportAreaTest, BytesAreShownAsLatin1AndReadBackUnchanged) {
  std::string bytes;
  // The counter is an int because an unsigned char would wrap to 0 before reaching 0x100 and never
  // end the loop. Starting at 0x20 leaves out the control characters below it, among them the line
  // ends that would split the text.
  for (int value = 0x20; value < 0x100; ++value) bytes += static_cast<char>(value);
  report.AppendLine(bytes);
  ExpectShown({bytes});
  // The text starts with the character 0x20, so the character 0xE9 stands at index 0xE9 - 0x20 =
  // 201.
  EXPECT_EQ(report.document()->begin().text().at(0xE9 - 0x20), QChar(0xE9));
}

TEST_F(ReportAreaTest, TabStopsAreSetInPointsAtTheScreensResolution) {
  report.SetTabStops({90, 125});
  const QList<QTextOption::Tab> tabs = report.document()->defaultTextOption().tabs();
  ASSERT_EQ(tabs.size(), 2);
  // A point is 1/72 inch: at 96 dots per inch, 90 points are 90 * 96 / 72 = 120 pixels.
  EXPECT_DOUBLE_EQ(tabs[0].position, 90 * report.logicalDpiX() / 72.0);
  EXPECT_DOUBLE_EQ(tabs[1].position, 125 * report.logicalDpiX() / 72.0);
  EXPECT_EQ(report.TabStopsInPoints(), (std::vector<int>{90, 125}));
}

}  // namespace
}  // namespace quarvel::ui
