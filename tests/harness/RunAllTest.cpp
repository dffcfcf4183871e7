/*
 * Drives the form's benchmark and validation buttons through a recorded window and checks the
 * report, the captions, the messages and the files that result. A click reaches the form through
 * the handlers the fixtures connect; the run-all operations then select candidates by radio index,
 * which calls back into the form, and append lines to the report. Benchmark All and the single
 * benchmark sort by total, so a verdict line in the report stops them with a message box.
 * Benchmark All and Validate All finish by appending a block to their own file: two header lines,
 * the report and an empty line.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "candidates/CandidateTable.h"
#include "harness/HarnessFixture.h"
#include "harness/TextLines.h"
#include "support/TemporaryFolder.h"

namespace quarvel {
namespace {

using testing::Columns;
using testing::ReadBytes;

// Logs the steps of the run-all operations: selections, appended lines,
// sorts (exchanges), spread display writes and captions.
struct StepWindow : testing::RecordingWindow {
  using RecordingWindow::RecordingWindow;
  // Steps enter through the four overrides below, in the order of the calls, so a test can compare
  // runs of neighbouring entries.
  std::vector<std::string> steps;
  void SetRadioItemIndex(int index) override {
    // Logged before the call is passed on, so that steps caused by the selection handler come
    // after it.
    steps.push_back("select " + std::to_string(index));
    RecordingWindow::SetRadioItemIndex(index);
  }
  void ReportAppend(const std::string& line) override {
    steps.push_back("append");
    RecordingWindow::ReportAppend(line);
  }
  std::vector<std::string> ReportLines() const override {
    // The method is const, so the log is reached by a cast; that is valid because the fixture's
    // window is not itself a const object.
    const_cast<StepWindow*>(this)->steps.push_back("read report");
    return RecordingWindow::ReportLines();
  }
  void SetButtonCaption(TButton button, const std::string& text) override {
    steps.push_back("caption " + text);
    RecordingWindow::SetButtonCaption(button, text);
  }
};

struct RunAllTest : ::testing::Test {
  testing::TemporaryFolder folder;
  testing::ReplayEnvironment environment;
  StepWindow window{testing::CandidateRadioItems()};
  TMainForm form{window, environment};

  RunAllTest() {
    window.onRadioIndexChanged = [this] { form.OnRadioIndexChanged(); };
    window.onButtonClick = [this](TButton button) { form.OnButtonClick(button); };
    form.OnCreate();
  }

  std::vector<std::string> FileLines(const std::string& name) { return SplitTextLines(ReadBytes(name)); }
};

TEST_F(RunAllTest, BenchmarkAllLeavesEveryCandidateSortedByTotalAndAppendsTheBlock) {
  form.SetBenchmarkPassesForTesting({300, 300});
  window.ClickButton(TButton::RunAllBenchmarksButton);
  // The streamed text is evaluated only when the check fails, that is, when there is a first
  // message box to read.
  ASSERT_TRUE(window.messageBoxes.empty()) << window.messageBoxes[0].text;
  const std::size_t count = CandidateEntries().size();
  ASSERT_EQ(window.report.size(), count);

  std::vector<std::string> names;
  // Below zero, so that a first total of 0 would pass the order check too.
  long long previousTotal = -1;
  for (const std::string& line : window.report) {
    const std::vector<std::string> columns = Columns(line);
    ASSERT_EQ(columns.size(), 5u) << line;
    const long long total = std::stoll(columns[4]);
    // A failed benchmark has 9999 in all three score columns, and 9999 + 9999 is not 9999, so the
    // sum is checked for the other lines.
    if (columns[4] != "9999") {
      EXPECT_EQ(std::stoll(columns[2]) + std::stoll(columns[3]), total) << line;
    }
    EXPECT_GE(total, previousTotal) << "sorted by the fifth column, smallest first";
    previousTotal = total;
    names.push_back(columns[0]);
  }
  // The report is ordered by total and the table by index, so both name lists are sorted before
  // they are compared; a missing or doubled candidate then shows as a difference.
  std::sort(names.begin(), names.end());
  std::vector<std::string> expectedNames;
  for (const TCandidateEntry& entry : CandidateEntries()) expectedNames.push_back(entry.name);
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(names, expectedNames) << "every candidate once";

  EXPECT_EQ(window.buttonCaptions.at(TButton::RunAllBenchmarksButton), "Run All");
  const std::vector<std::string> file = FileLines(form.FBenchmarkFileName);
  ASSERT_EQ(file.size(), 2 + count + 1);
  EXPECT_EQ(file[0],
            "[24.12.2007 18:30:05] Running \"quarvel\" benchmark version 1.6.4 with compiler settings: \"R- Q- O+\".");
  // Searching backwards from position 0 can match only there, which makes this a test of how the
  // line starts.
  EXPECT_EQ(file[1].rfind("OS: \"", 0), 0u);
  EXPECT_TRUE(std::equal(window.report.begin(), window.report.end(), file.begin() + 2)) << "the report in its order";
  EXPECT_EQ(file.back(), "");
}

TEST_F(RunAllTest, BenchmarkAllRunsItsStepsInOrderForEachCandidate) {
  form.SetBenchmarkPassesForTesting({1, 1});
  window.ClickButton(TButton::RunAllBenchmarksButton);
  // Per candidate: select, benchmark (one line), repeat display, alignment
  // display, then the sort (from the second line on).
  const std::vector<std::string> second = {"select 1", "append", "read report", "read report", "read report"};
  // The five steps must stand next to each other, so any other logged step between them fails the
  // test.
  auto at = std::search(window.steps.begin(), window.steps.end(), second.begin(), second.end());
  EXPECT_NE(at, window.steps.end());
  EXPECT_EQ(window.steps.front(), "caption Running");
  EXPECT_EQ(*(window.steps.end() - 2), "caption Run All");
  EXPECT_EQ(window.steps.back(), "read report") << "the block is assembled after the caption";
}

// The first candidate's line is appended before the sort, so the report grows to two lines. The
// conversion error then leaves the run at once: the caption is not set back and the writing of the
// file is not reached.
TEST_F(RunAllTest, BenchmarkAllStopsAtAValidationLineAndWritesNothing) {
  form.SetBenchmarkPassesForTesting({1, 1});
  window.report = {"PosEx_RTLFixed\t0\tPassed"};
  window.ClickButton(TButton::RunAllBenchmarksButton);
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "'Passed' is not a valid floating point value");
  EXPECT_EQ(window.report.size(), 2u) << "the run stops after the first candidate";
  EXPECT_EQ(window.buttonCaptions.at(TButton::RunAllBenchmarksButton), "Running");
  EXPECT_FALSE(testing::Exists(form.FBenchmarkFileName));
}

TEST_F(RunAllTest, TheBenchmarkButtonSortsThenRecomputesTheDisplays) {
  form.SetBenchmarkPassesForTesting({1, 1});
  // This total is larger than the 9999 of a failed run, so the new line belongs above it even if
  // the benchmark fails.
  window.report = {"PosEx_RTLFixed\t0\t1\t1\t99999"};
  window.ClickButton(TButton::BenchmarkButton);
  ASSERT_EQ(window.report.size(), 2u);
  EXPECT_EQ(Columns(window.report[1])[4], "99999") << "sorted: the new line moved above";
  EXPECT_EQ(window.EditText(TEditBox::FunctionNameEdit), "PosEx_RTLFixed") << "the displays ran";
  const std::vector<std::string> expected = {"append", "read report", "read report", "read report"};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), window.steps.end() - 4));
}

// The empty edit box shows that the sort comes before the displays and that its error skips them.
TEST_F(RunAllTest, TheBenchmarkButtonWithAValidationLineLeavesTheDisplays) {
  form.SetBenchmarkPassesForTesting({1, 1});
  window.report = {"PosEx_RTLFixed\t0\tPassed"};
  window.ClickButton(TButton::BenchmarkButton);
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.EditText(TEditBox::FunctionNameEdit), "") << "the displays were not recomputed";
}

// There are 11 lines for each candidate and one more for each of the entries 0 to 10. With 20
// candidates that would be 11 * 21 = 231 lines: 11 entries with 12 lines and 9 with 11.
TEST_F(RunAllTest, BenchTestBenchmarksEveryCandidateElevenTimesAndTheFirstElevenOnceMore) {
  form.SetBenchmarkPassesForTesting({1, 1});
  window.ClickButton(TButton::BenchTestButton);
  ASSERT_TRUE(window.messageBoxes.empty()) << window.messageBoxes[0].text;
  const int count = static_cast<int>(CandidateEntries().size());
  ASSERT_EQ(window.report.size(), static_cast<std::size_t>(11 * (count + 1)));
  for (int index = 0; index < count; ++index) {
    const std::string& name = CandidateEntry(index).name;
    const auto lines = std::count_if(window.report.begin(), window.report.end(),
                                     [&](const std::string& line) { return Columns(line)[0] == name; });
    EXPECT_EQ(lines, index <= 10 ? 12 : 11) << name;
  }
  EXPECT_EQ(window.RadioItemIndex(), 10) << "the selection stays on entry 10";
  EXPECT_EQ(window.steps.front(), "caption Running");
  EXPECT_EQ(window.buttonCaptions.at(TButton::BenchTestButton), "Bench Test");
  EXPECT_FALSE(testing::Exists(form.FBenchmarkFileName)) << "Bench Test writes no file";
}

// Validate All over a short list of candidates (a real validation takes
// seconds).
struct ValidateAllTest : ::testing::Test {
  testing::TemporaryFolder folder;
  testing::ReplayEnvironment environment;
  // The run-all operations go by the window's items and not by the whole candidate table, so this
  // one name limits a run to one candidate.
  testing::RecordingWindow window{{"PosEx_RTLFixed"}};
  TMainForm form{window, environment};

  ValidateAllTest() {
    window.onRadioIndexChanged = [this] { form.OnRadioIndexChanged(); };
    window.onButtonClick = [this](TButton button) { form.OnButtonClick(button); };
    form.OnCreate();
    form.SetBenchmarkPassesForTesting({1, 1});
  }

  std::vector<std::string> FileLines(const std::string& name) { return SplitTextLines(ReadBytes(name)); }
};

TEST(ValidateAll, ValidatesEveryEntryInOrderAndLeavesTheLastSelected) {
  testing::TemporaryFolder folder;
  testing::ReplayEnvironment environment;
  testing::RecordingWindow window{{"PosEx_RTLFixed", "PosEx_Vell_IA32_6_a"}};
  TMainForm form{window, environment};
  window.onRadioIndexChanged = [&] { form.OnRadioIndexChanged(); };
  window.onButtonClick = [&](TButton button) { form.OnButtonClick(button); };
  form.OnCreate();
  window.ClickButton(TButton::ValidateAllButton);
  ASSERT_TRUE(window.messageBoxes.empty());
  ASSERT_EQ(window.report.size(), 2u);
  EXPECT_EQ(window.report[0].rfind("PosEx_RTLFixed\t", 0), 0u);
  EXPECT_EQ(window.report[1].rfind("PosEx_Vell_IA32_6_a\t", 0), 0u);
  EXPECT_EQ(window.StatusText(), "Validate All Completed");
  EXPECT_EQ(window.RadioItemIndex(), 1) << "the last entry stays selected";
  const std::vector<std::string> file = SplitTextLines(ReadBytes(form.FValidationFileName));
  ASSERT_EQ(file.size(), 2u + 2u + 1u);
  EXPECT_EQ(file[0],
            "[24.12.2007 18:30:05] Running \"quarvel\" validation version 1.6.4 with compiler settings: \"R- Q- O+\".");
  EXPECT_EQ(file[2], window.report[0]);
  EXPECT_EQ(file[3], window.report[1]);
  EXPECT_EQ(file[4], "");
}

TEST_F(ValidateAllTest, ASecondRunAppendsASecondBlockWithEveryReportLine) {
  window.ClickButton(TButton::ValidateAllButton);
  window.ClickButton(TButton::ValidateAllButton);
  ASSERT_TRUE(window.messageBoxes.empty());
  const std::vector<std::string> file = FileLines(form.FValidationFileName);
  // The first block takes entries 0 to 3 (two headers, one line, one empty), so the second begins
  // at 4 and its report lines are 6 and 7. The report is not cleared between the runs, which is
  // why the first line is written again.
  ASSERT_EQ(file.size(), (2u + 1u + 1u) + (2u + 2u + 1u)) << "the second block holds the earlier line too";
  EXPECT_NE(file[4].find("validation version"), std::string::npos);
  EXPECT_EQ(file[6], window.report[0]);
  EXPECT_EQ(file[7], window.report[1]);
}

// The benchmark has to run first: with a verdict already in the report its sort would stop, and no
// benchmark block would be written. The validation block repeats the benchmark line, because the
// whole report is written and not just the new line.
TEST_F(ValidateAllTest, EachFileReceivesOnlyItsOwnBlock) {
  window.ClickButton(TButton::RunAllBenchmarksButton);
  window.ClickButton(TButton::ValidateAllButton);
  ASSERT_TRUE(window.messageBoxes.empty()) << window.messageBoxes[0].text;
  const std::vector<std::string> validation = FileLines(form.FValidationFileName);
  const std::vector<std::string> benchmark = FileLines(form.FBenchmarkFileName);
  ASSERT_EQ(benchmark.size(), 2u + 1u + 1u);
  ASSERT_EQ(validation.size(), 2u + 2u + 1u) << "one block: headers, the report's two lines, an empty line";
  EXPECT_NE(validation[0].find("validation version"), std::string::npos);
  EXPECT_EQ(std::count_if(validation.begin(), validation.end(),
                          [](const std::string& line) { return line.find("] Running") != std::string::npos; }),
            1);
}

// The old line has a valid total of 2, so without the click on Clear it would be sorted in and
// written with the new one.
TEST_F(ValidateAllTest, ClearBeforeBenchmarkAllLeavesOnlyThisRunsLines) {
  window.report = {"old\t0\t1\t1\t2"};
  window.ClickButton(TButton::ClearButton);
  window.ClickButton(TButton::RunAllBenchmarksButton);
  const std::vector<std::string> benchmark = FileLines(form.FBenchmarkFileName);
  ASSERT_EQ(benchmark.size(), 2u + 1u + 1u);
  EXPECT_EQ(std::find(benchmark.begin(), benchmark.end(), "old\t0\t1\t1\t2"), benchmark.end());
}

TEST_F(ValidateAllTest, AnUnwritableFileIsShownAfterTheRun) {
  // A folder at the file's path makes opening it for writing fail, whatever rights the user has.
  ASSERT_EQ(mkdir(form.FValidationFileName.c_str(), 0755), 0);
  window.ClickButton(TButton::ValidateAllButton);
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text.rfind("Cannot open file \"" + form.FValidationFileName + "\"", 0), 0u);
  EXPECT_EQ(window.StatusText(), "Validate All Completed") << "every candidate was validated first";
}

}  // namespace
}  // namespace quarvel
