/*
 * Checks that sorting the report by its last column gives the right order and the right error with
 * at most one write to the window. A table of cases goes through the form, which sorts the
 * window's lines, and again through SortReportLines, which sorts a vector in place. Random reports
 * are then compared with a slow model made of neighbour exchanges. Errors are caught and compared
 * as text, so the lines a stopped sort leaves behind are checked too.
 */
#include <gtest/gtest.h>

#include <random>

#include "harness/MainForm.h"
#include "harness/ReportSort.h"
#include "sysinfo/TextFormat.h"
#include "support/RecordingWindow.h"
#include "support/ReplayEnvironment.h"

namespace quarvel {
namespace {

// Counts the changes the sort makes to the report: it orders a copy and
// replaces the report's lines once, never line by line.
struct CountingWindow : testing::RecordingWindow {
  using RecordingWindow::RecordingWindow;
  int exchanges = 0;
  void ReportExchange(int first, int second) override {
    ++exchanges;
    RecordingWindow::ReportExchange(first, second);
  }
};

// form is built from window and environment, and members are initialised in the order of
// declaration, so both must stay above it.
struct ReportSortTest : ::testing::Test {
  CountingWindow window{testing::CandidateRadioItems()};
  testing::ReplayEnvironment environment;
  TMainForm form{window, environment};
};

// The sort as passes of neighbour exchanges, converting both keys of every
// compared pair; the model the harness's sort must agree with.
struct PassesResult {
  std::vector<std::string> lines;
  int exchanges = 0;
  std::string error;
};

// The first key that fails to convert ends the passes, and it is met during the first pass. The
// lines above it have then had one pass and need not be in order: keys 3, 2, 1, Passed become 2,
// 1, 3, Passed after two exchanges. A report of one line converts nothing, so a lone verdict
// raises no error.
PassesResult SortByPasses(std::vector<std::string> lines) {
  PassesResult result;
  // Without a tab rfind gives npos, and adding 1 wraps to 0, so the whole line is the key.
  auto key = [](const std::string& line) { return StrToFloat(line.substr(line.rfind('\t') + 1), '.'); };
  try {
    bool swapped = true;
    while (swapped) {
      swapped = false;
      // Adding 1 to line, instead of taking 1 from size(), keeps the unsigned bound from wrapping
      // on an empty report.
      for (std::size_t line = 0; line + 1 < lines.size(); ++line) {
        const long double upper = key(lines[line]);
        const long double lower = key(lines[line + 1]);
        // The strict comparison leaves equal keys alone; exchanging them would reorder ties and
        // keep the loop running for ever.
        if (lower < upper) {
          std::swap(lines[line], lines[line + 1]);
          ++result.exchanges;
          swapped = true;
        }
      }
    }
  } catch (const NumberConversionError& error) {
    result.error = error.what();
  }
  result.lines = lines;
  return result;
}

std::string Line(const std::string& name, const std::string& key) { return name + "\t0\t1\t2\t" + key; }

struct SortCase {
  std::vector<std::string> report;
  std::vector<std::string> expected;
  const char* error;
  const char* why;
};

const SortCase SORT_CASES[] = {
    {{Line("a", "300"), Line("b", "200"), Line("c", "100")},
     {Line("c", "100"), Line("b", "200"), Line("a", "300")}, "", "ascending by total"},
    {{Line("a", "1000"), Line("b", "999")}, {Line("b", "999"), Line("a", "1000")}, "", "by value, not by text"},
    {{Line("first", "400"), Line("x", "100"), Line("second", "400"), Line("third", "400.0")},
     {Line("x", "100"), Line("first", "400"), Line("second", "400"), Line("third", "400.0")}, "",
     "equal keys keep the order in which they were added"},
    {{Line("a", "123456"), Line("b", "12346")}, {Line("b", "12346"), Line("a", "123456")}, "",
     "the whole key counts, not its first five characters"},
    {{Line("a", "9999"), Line("b", "250")}, {Line("b", "250"), Line("a", "9999")}, "",
     "a failed benchmark sorts by its 9999"},
    {{Line("a", "300"), Line("b", "200"), "v\tC\tPassed", Line("c", "100")},
     {Line("b", "200"), Line("a", "300"), "v\tC\tPassed", Line("c", "100")},
     "'Passed' is not a valid floating point value",
     "a validation line stops the sort, keeping the exchanges of the lines above it"},
    {{"v\t0\tFailed", Line("b", "200"), Line("a", "100")}, {"v\t0\tFailed", Line("b", "200"), Line("a", "100")},
     "'Failed' is not a valid floating point value", "a validation line first: nothing is exchanged"},
};

TEST_F(ReportSortTest, SortsEachCase) {
  for (const SortCase& c : SORT_CASES) {
    window.report = c.report;
    std::string error;
    try {
      form.SortRichEdit();
    } catch (const NumberConversionError& conversion) {
      error = conversion.what();
    }
    EXPECT_EQ(error, c.error) << c.why;
    EXPECT_EQ(window.report, c.expected) << c.why;
  }
}

TEST(SortReportLines, SortsEachCaseAsTheWindowDoes) {
  for (const SortCase& c : SORT_CASES) {
    std::vector<std::string> lines = c.report;
    std::string error;
    try {
      SortReportLines(lines, '.');
    } catch (const NumberConversionError& conversion) {
      error = conversion.what();
    }
    EXPECT_EQ(error, c.error) << c.why;
    EXPECT_EQ(lines, c.expected) << c.why;
  }
}

// Keys are below 12 and a report has up to 39 lines, so ties are common, and the numbered names
// show whether their order is kept. About one line in 25 is a verdict, which exercises the early
// stop. The fixed seed gives the same reports in every run.
TEST_F(ReportSortTest, AgreesWithPassesOfNeighbourExchangesOnRandomReports) {
  std::mt19937 random(20071224);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> report;
    const int size = static_cast<int>(random() % 40);
    for (int line = 0; line < size; ++line) {
      const bool validation = random() % 25 == 0;
      report.push_back(validation ? "v" + std::to_string(line) + "\t0\tPassed"
                                  : Line("n" + std::to_string(line), std::to_string(random() % 12)));
    }
    const PassesResult expected = SortByPasses(report);
    window.report = report;
    // The rounds share one window, so its counters start again from zero.
    window.exchanges = 0;
    window.reportReplacements = 0;
    std::string error;
    try {
      form.SortRichEdit();
    } catch (const NumberConversionError& conversion) {
      error = conversion.what();
    }
    ASSERT_EQ(window.report, expected.lines) << "round " << round;
    ASSERT_EQ(error, expected.error) << "round " << round;
    ASSERT_EQ(window.exchanges, 0) << "round " << round;
    // When the model exchanged nothing, the report must not be replaced at all, be it already in
    // order or stopped by an error before the first exchange.
    ASSERT_EQ(window.reportReplacements, expected.exchanges == 0 ? 0 : 1) << "round " << round;
  }
}

// The fraction decides: 2,25 is less than 2,5, although 25 is more than 5.
TEST_F(ReportSortTest, ReadsKeysWithTheUsersSeparator) {
  environment.decimalSeparator = ',';
  window.report = {Line("a", "2,5"), Line("b", "2,25")};
  form.SortRichEdit();
  EXPECT_EQ(window.report, (std::vector<std::string>{Line("b", "2,25"), Line("a", "2,5")}));
}

}  // namespace
}  // namespace quarvel
