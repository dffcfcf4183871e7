/*
 * Checks how benchmark report text turns into the figures a chart draws. Single lines go through
 * ParseBenchmarkLine and IsValidationLine, lists of lines through BuildChartData, and whole files,
 * with their dated blocks, through ReadChartInput; the last two both yield a TChartData of groups,
 * one per algorithm, each with copies that hold the runs. CompareChartData then sets two such
 * results against each other. Expected values are worked out by hand from short literal reports,
 * and input that can't be drawn must end in a ChartInputError. The tests share only constant
 * tables and headers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "harness/ChartComparison.h"
#include "harness/ChartData.h"
#include "harness/ChartInput.h"

namespace quarvel {
namespace {

// One report line and which of the two line kinds it must be taken for. Both flags false means
// that neither parser may accept it.
struct LineCase {
  const char* line;
  bool benchmark;
  bool validation;
  const char* why;
};

// The rejected rows each break one condition: the column count, the alignment digit, a numeric
// score, a name that isn't empty. The row of 9999 scores still counts as a benchmark line, since a
// failed run has to be parsed before it can be counted as failed.
const LineCase LINE_CASES[] = {
    {"PosEx_Vell_IA32_6_a\t0\t200\t180\t380", true, false, "a benchmark line"},
    {"PosEx_Vell_IA32_6_a\tc\t200\t180\t380", true, false, "a lower-case digit"},
    {"PosEx_Vell_IA32_6_a\t0\t9999\t9999\t9999", true, false, "the failure line"},
    {"PosEx_Vell_IA32_6_a\t0\tPassed", false, true, "a validation line"},
    {"PosEx_Vell_IA32_6_a\t0\tFailed", false, true, "a failed validation"},
    {"PosEx_Vell_IA32_6_a\t0\t200\t180", false, false, "four columns"},
    {"PosEx_Vell_IA32_6_a\tG\t200\t180\t380", false, false, "no hexadecimal digit"},
    {"PosEx_Vell_IA32_6_a\t0\t200\tfast\t380", false, false, "a score that is no number"},
    {"\t0\t200\t180\t380", false, false, "no name"},
    {"OS: \"Debian\". CPU :\"x / y\".", false, false, "a header line"},
};

TEST(ChartDataTest, TellsBenchmarkLinesFromOthers) {
  for (const LineCase& c : LINE_CASES) {
    EXPECT_EQ(ParseBenchmarkLine(c.line, '.').has_value(), c.benchmark) << c.why;
    EXPECT_EQ(IsValidationLine(c.line), c.validation) << c.why;
  }
  // The second argument is the decimal separator, so "2,5" reads as 2.5 here. The digit is given
  // in lower case and must come back as 'C', so that "c" and "C" denote one alignment.
  const auto line = ParseBenchmarkLine("PosEx_Mox_Pas_1_b\tc\t2,5\t1\t3,5", ',');
  ASSERT_TRUE(line);
  EXPECT_EQ(line->AlignmentDigit, 'C');
  EXPECT_DOUBLE_EQ(line->Run.SubBench1, 2.5);
  EXPECT_FALSE(line->Failed);
  EXPECT_TRUE(ParseBenchmarkLine("n\t0\t9999\t9999\t9999", '.')->Failed);
}

TEST(ChartDataTest, GroupsCopiesByAlgorithmAndAlignment) {
  // Seven of the eight lines are benchmark lines and one is a validation line. The lines are out
  // of order and mix copies, so grouping can't rely on neighbouring lines belonging together.
  const TChartData data = BuildChartData(
      {
          "PosEx_Tarq_IA32_1_b\t4\t210\t200\t410",
          "PosEx_Tarq_IA32_1_a\t0\t200\t200\t400",
          "PosEx_Tarq_IA32_1_a\t0\t190\t200\t390",
          "PosEx_Tarq_IA32_1_a\t0\t230\t200\t430",
          "PosEx_Vell_Pas_2_c\t8\t150\t150\t300",
          "PosEx_Vell_Pas_2_d\tC\t9999\t9999\t9999",
          "PosEx_RTLFixed\t0\tPassed",
          "PosEx_RTLFixed\t0\t500\t500\t1000",
      },
      '.');
  // The copy suffix "_a" to "_d" is cut off to get the algorithm, which leaves three names.
  // PosEx_RTLFixed has no such suffix and keeps its whole name.
  ASSERT_EQ(data.Groups.size(), 3u);
  // Six runs, not seven: the 9999 line is counted in FailedRuns instead, and the "Passed" line in
  // neither.
  EXPECT_EQ(data.BenchmarkRuns, 6);
  EXPECT_EQ(data.FailedRuns, 1);
  EXPECT_TRUE(data.HasRepeatedRuns());
  // Fastest algorithm first.
  EXPECT_EQ(data.Groups[0].Algorithm, "PosEx_Vell_Pas_2");
  // Best median totals decide the order: 300 for PosEx_Vell_Pas_2, 400 for this one, 1000 for
  // PosEx_RTLFixed.
  EXPECT_EQ(data.Groups[1].Algorithm, "PosEx_Tarq_IA32_1");
  EXPECT_EQ(data.Groups[2].Algorithm, "PosEx_RTLFixed");

  // Copies is indexed by the suffix letter, 0 for a to 3 for d, and a slot without a drawable run
  // stays empty. It must therefore be tested before it is dereferenced.
  const TChartGroup& vell = data.Groups[0];
  EXPECT_FALSE(vell.Copies[0] || vell.Copies[1] || vell.Copies[3]) << "the failed copy d is drawn nowhere";
  ASSERT_TRUE(vell.Copies[2]);
  EXPECT_EQ(vell.Copies[2]->Name, "PosEx_Vell_Pas_2_c");

  const TChartCopy& tarqA = *data.Groups[1].Copies[0];
  EXPECT_EQ(tarqA.Runs.size(), 3u);
  EXPECT_DOUBLE_EQ(tarqA.Median(TChartScore::Total), 400);
  EXPECT_DOUBLE_EQ(tarqA.Fastest(TChartScore::Total), 390);
  EXPECT_DOUBLE_EQ(tarqA.Slowest(TChartScore::Total), 430);
  // Each sub-score has its own median, range and middle half.
  const struct {
    // Quartiles are interpolated between the sorted runs. SubBench1 has 190, 200, 230: the lower
    // quartile sits at position 0.25 * 2 = 0.5, halfway from 190 to 200, which is 195; the upper
    // one at position 1.5, halfway from 200 to 230, which is 215.
    TChartScore score;
    double median, fastest, slowest, lowerQuartile, upperQuartile;
  } figures[] = {
      {TChartScore::SubBench1, 200, 190, 230, 195, 215},
      {TChartScore::SubBench2, 200, 200, 200, 200, 200},
  };
  for (const auto& f : figures) {
    EXPECT_DOUBLE_EQ(tarqA.Median(f.score), f.median);
    EXPECT_DOUBLE_EQ(tarqA.Fastest(f.score), f.fastest);
    EXPECT_DOUBLE_EQ(tarqA.Slowest(f.score), f.slowest);
    EXPECT_DOUBLE_EQ(tarqA.LowerQuartile(f.score), f.lowerQuartile);
    EXPECT_DOUBLE_EQ(tarqA.UpperQuartile(f.score), f.upperQuartile);
  }
  EXPECT_DOUBLE_EQ(data.Groups[1].Copies[1]->Median(TChartScore::Total), 410);
  // The group's fastest total is taken over the single runs of its copies: 390 from copy a beats
  // both that copy's median of 400 and the 410 of copy b.
  EXPECT_DOUBLE_EQ(data.Groups[1].FastestTotal(), 390);
}

// The chart ranks what it draws: the lowest median, not a lucky fastest
// run; its whisker spans the middle half of the runs, not one outlier.
TEST(ChartDataTest, GroupsAreOrderedByTheMedianDrawnAndWhiskersSpanTheMiddleHalf) {
  // Sorted by the fastest run, "lucky" with its 100 would come first. Its median is 900 against
  // 310 for "steady", so it must come second.
  const TChartData data = BuildChartData({"lucky_a\t0\t1\t1\t100", "lucky_a\t0\t1\t1\t900", "lucky_a\t0\t1\t1\t900",
                                          "steady_a\t0\t1\t1\t300", "steady_a\t0\t1\t1\t320"},
                                         '.');
  ASSERT_EQ(data.Groups.size(), 2u);
  EXPECT_EQ(data.Groups[0].Algorithm, "steady");
  EXPECT_DOUBLE_EQ(data.Groups[0].BestMedianTotal(), 310);
  EXPECT_DOUBLE_EQ(data.Groups[1].BestMedianTotal(), 900);

  // With five runs the quartiles fall exactly on the second and fourth sorted values, 200 and 400,
  // so the value of the largest run has no influence.
  const TChartData spread = BuildChartData({"n_a\t0\t1\t1\t100", "n_a\t0\t1\t1\t200", "n_a\t0\t1\t1\t300",
                                            "n_a\t0\t1\t1\t400", "n_a\t0\t1\t1\t100000"},
                                           '.');
  const TChartCopy& copy = *spread.Groups.at(0).Copies[0];
  EXPECT_DOUBLE_EQ(copy.LowerQuartile(TChartScore::Total), 200);
  EXPECT_DOUBLE_EQ(copy.UpperQuartile(TChartScore::Total), 400) << "the outlier does not stretch the whisker";
  // Two runs are the smallest case with a spread: 100 + 0.25 * 100 = 125 and 100 + 0.75 * 100 =
  // 175.
  const TChartData twoRuns = BuildChartData({"n_a\t0\t1\t1\t100", "n_a\t0\t1\t1\t200"}, '.');
  const TChartCopy& two = *twoRuns.Groups.at(0).Copies[0];
  EXPECT_DOUBLE_EQ(two.LowerQuartile(TChartScore::Total), 125);
  EXPECT_DOUBLE_EQ(two.UpperQuartile(TChartScore::Total), 175);
}

TEST(ChartDataTest, MedianOfAnEvenNumberOfRuns) {
  // The runs are given unsorted on purpose. Sorted they are 100, 200, 300, 900, and the median is
  // the mean of the middle two, 250; taking the middle two as given would also yield 250, but only
  // by chance.
  const TChartData data = BuildChartData({"n_a\t0\t1\t1\t100", "n_a\t0\t1\t1\t300", "n_a\t0\t1\t1\t200",
                                          "n_a\t0\t1\t1\t900"},
                                         '.');
  EXPECT_DOUBLE_EQ(data.Groups.at(0).Copies[0]->Median(TChartScore::Total), 250);
}

// A block in a cumulative file starts with these two header lines and ends with an empty line,
// which is why the contents built below finish with a doubled "\r\n".
constexpr char HEADER1[] = "[21.12.2026 10:00:00] Running \"quarvel\" benchmark version 1.6.4.0 with compiler "
                           "settings: \"x\".\r\n";
constexpr char HEADER2[] = "OS: \"Debian\". CPU :\"x / y\".\r\n";

struct InputCase {
  std::string contents;
  std::vector<const char*> expectedGroups;  // empty: ChartInputError
  const char* why;
};

TEST(ChartDataTest, ReadsTheLastBlockOfACumulativeFileOrAWholeReport) {
  const std::string older = std::string(HEADER1) + HEADER2 + "old_a\t0\t1\t1\t2\r\n\r\n";
  const std::string newer = std::string(HEADER1) + HEADER2 + "new_a\t0\t1\t1\t2\r\nnew_b\t4\t1\t2\t3\r\n\r\n";
  // A last block that holds only validation lines is an error; the reader doesn't fall back to the
  // older block. In a report without headers the "Passed" line is accepted but adds no group. The
  // binary row splits its literal after "\x7f" because the E that follows would otherwise be read
  // as another hexadecimal digit.
  const InputCase cases[] = {
      {older + newer, {"new"}, "the last block of a cumulative file"},
      {older + newer + "after_a\t0\t1\t1\t2\r\n", {"new"}, "lines after the closing empty line are no block"},
      {"one_a\t0\t1\t1\t2\r\ntwo_a\t8\t2\t2\t4\r\ntwo\t8\tPassed\r\n", {"one", "two"}, "a saved report"},
      {older + std::string(HEADER1) + HEADER2 + "v_a\t0\tPassed\r\n\r\n", {}, "a last block without benchmarks"},
      {"", {}, "an empty file"},
      {"one_a\t0\t1\t1\t2\r\nnot a report line\r\n", {}, "a line that is no report line"},
      {std::string("\x7f" "ELF\x02\x01\x01", 7), {}, "a binary file"},
  };
  for (const InputCase& c : cases) {
    if (c.expectedGroups.empty()) {
      EXPECT_THROW(ReadChartInput(c.contents, '.'), ChartInputError) << c.why;
      continue;
    }
    const TChartData data = ReadChartInput(c.contents, '.');
    // The sizes must agree before the loop below indexes both lists, hence ASSERT and not EXPECT.
    ASSERT_EQ(data.Groups.size(), c.expectedGroups.size()) << c.why;
    for (std::size_t group = 0; group < data.Groups.size(); ++group)
      EXPECT_EQ(data.Groups[group].Algorithm, c.expectedGroups[group]) << c.why;
  }
}

// Files made to break the chart: each is refused with a message a terminal
// shows safely, before anything is drawn.
TEST(ChartDataTest, HostileFilesAreRefusedWithAnEscapedMessage) {
  std::string manyAlgorithms;
  // The "<=" makes one algorithm more than the limit, 201 for a limit of 200.
  for (int algorithm = 0; algorithm <= static_cast<int>(MAX_CHART_ALGORITHMS); ++algorithm)
    manyAlgorithms += "algorithm" + std::to_string(algorithm) + "_a\t0\t1\t1\t2\n";
  // The message is only a part that the error text must contain. Tabs and control bytes have to
  // appear as "\x09" or "\x1b": printed raw, the sequence ESC [2J would clear the terminal. The
  // line of 1000 characters must be cut short with "...".
  const struct {
    std::string contents;
    const char* message;
  } cases[] = {
      {"one_a\t0\t1\t1\t1e308\n", "Line 1 holds a score out of range (0 to 10^12): \"one_a\\x090\\x091\\x091\\x091e308\""},
      {"one_a\t0\t-5\t1\t2\n", "Line 1 holds a score out of range"},
      {std::string("\x7f" "ELF\x02\x01\x01\x1b[2J", 11), "Line 1 is no report line: \"\\x7fELF\\x02\\x01\\x01\\x1b[2J\""},
      {std::string(1000, 'x') + "\n", "...\""},
      {manyAlgorithms, "The file holds 201 algorithms; a chart shows at most 200"},
  };
  for (const auto& c : cases) {
    try {
      ReadChartInput(c.contents, '.');
      // Reached only if nothing was thrown; the loop then still goes on with the next case.
      ADD_FAILURE() << c.message;
    } catch (const ChartInputError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
      EXPECT_LT(message.size(), 200u) << message;
    }
  }
  // Removing the text from the last "algorithm" on drops exactly one line, which leaves as many
  // algorithms as the limit allows.
  manyAlgorithms.erase(manyAlgorithms.rfind("algorithm"));
  EXPECT_EQ(ReadChartInput(manyAlgorithms, '.').Groups.size(), MAX_CHART_ALGORITHMS) << "the limit itself is drawn";
}

// --block N or all: any block of a cumulative file, or all of them, and the
// subtitle's source names which, when and where.
TEST(ChartDataTest, ChoosesABlockOrAllAndNamesTheSource) {
  const std::string first = std::string(HEADER1) + HEADER2 + "old_a\t0\t1\t1\t2\r\n\r\n";
  const std::string second = "[22.12.2026 11:30:00] Running \"quarvel\" benchmark version 1.6.4.0 with compiler "
                             "settings: \"x\".\r\n" + std::string(HEADER2) + "new_a\t0\t1\t1\t2\r\n\r\n";
  const std::string file = first + second;
  const TChartData last = ReadChartInput(file, '.');
  EXPECT_EQ(last.Groups.at(0).Algorithm, "new");
  EXPECT_EQ(last.Source, "block 2 of 2, 22.12.2026 11:30:00, CPU x / y");
  // The braces hold the "all blocks" flag and the block number, which counts from 1. Without them
  // the last block is read, as above.
  const TChartData one = ReadChartInput(file, '.', {false, 1});
  EXPECT_EQ(one.Groups.at(0).Algorithm, "old");
  EXPECT_EQ(one.Source, "block 1 of 2, 21.12.2026 10:00:00, CPU x / y");
  const TChartData all = ReadChartInput(file, '.', {true, 0});
  EXPECT_EQ(all.Groups.size(), 2u);
  EXPECT_EQ(all.Source, "all 2 blocks, 21.12.2026 10:00:00 to 22.12.2026 11:30:00, CPU x / y");
  // The file has two blocks, so number 3 must be refused rather than replaced by the nearest one.
  EXPECT_THROW(ReadChartInput(file, '.', {false, 3}), ChartInputError);
  EXPECT_TRUE(ReadChartInput("one_a\t0\t1\t1\t2\r\n", '.').Source.empty()) << "a saved report has no header";
}

// Two run-all operations without a Clear in between: the second block
// holds the first one's lines again, sorted in among its own. All blocks
// together count those runs once, so that medians and the reference line
// stay where they are; a block drawn alone keeps them and says so.
TEST(ChartDataTest, ABlockThatRepeatsAnEarlierOneIsCountedOnce) {
  const std::string firstRuns = "ref\t0\t657\t657\t1314\r\nfast_a\t0\t300\t300\t600\r\n";
  const std::string first = std::string(HEADER1) + HEADER2 + firstRuns + "\r\n";
  // Both lines of the first block appear again here, 600 for fast_a and 1314 for ref, next to two
  // new ones, 620 and 1200.
  const std::string second = std::string(HEADER1) + HEADER2 +
                             "fast_a\t0\t300\t300\t600\r\nfast_a\t0\t310\t310\t620\r\nref\t0\t600\t600\t1200\r\n"
                             "ref\t0\t657\t657\t1314\r\n\r\n";
  // Shares one line with block 1 but not all of its lines, so it isn't a repeat and its run counts
  // as a new measurement.
  const std::string third = std::string(HEADER1) + HEADER2 + "fast_a\t0\t300\t300\t600\r\n\r\n";
  const TChartData all = ReadChartInput(first + second + third, '.', {true, 0});
  EXPECT_EQ(all.BenchmarkRuns, 5) << "the two of block 1, the two new ones of block 2, the one of block 3";
  ASSERT_EQ(all.Notes.size(), 1u);
  EXPECT_EQ(all.Notes[0], "Block 2 holds the 2 runs of block 1 again (the report was not cleared between the runs); "
                          "they are counted once");
  // fast_a has a median of 600, so ref is the second group; a name without a suffix is stored in
  // slot 0.
  const TChartCopy& ref = *all.Groups.at(1).Copies[0];
  EXPECT_EQ(ref.Runs.size(), 2u);
  // The mean of 1200 and 1314. Had the repeated 1314 been counted twice, the median would have
  // moved to 1314.
  EXPECT_DOUBLE_EQ(ref.Median(TChartScore::Total), 1257);

  const TChartData alone = ReadChartInput(first + second + third, '.', {false, 2});
  EXPECT_EQ(alone.BenchmarkRuns, 4) << "the block as the window showed it";
  ASSERT_EQ(alone.Notes.size(), 1u);
  EXPECT_NE(alone.Notes[0].find("drawn with its own"), std::string::npos) << alone.Notes[0];
  EXPECT_TRUE(ReadChartInput(first + third, '.', {true, 0}).Notes.empty())
      << "a block that merely shares a line with an earlier one repeats nothing";
}

// The subtitle's facts: failed entries by name, a year of four digits, a
// checked build's runs marked as such.
TEST(ChartDataTest, NamesFailedEntriesTheFullYearAndACheckedBuild) {
  const TChartData data = BuildChartData({"a_a\t0\t9999\t9999\t9999", "b_a\t0\t1\t1\t2", "a_a\t0\t9999\t9999\t9999",
                                          "c_b\t4\t9999\t9999\t9999"},
                                         '.');
  // Runs are counted one by one, while each name is listed once: a_a fails twice, so three failed
  // runs give two names.
  EXPECT_EQ(data.FailedRuns, 3);
  EXPECT_EQ(data.FailedNames, (std::vector<std::string>{"a_a", "c_b"}));
  // A two-digit year gets "20" in front whether the date is written with dots or slashes. Years
  // that already have four digits, in front or at the end, and an empty text come back unchanged.
  const struct {
    const char* when;
    const char* expected;
  } dates[] = {
      {"21.12.26 10:35:03", "21.12.2026 10:35:03"},
      {"12/21/26 10:35:03", "12/21/2026 10:35:03"},
      {"21.12.2026 10:35:03", "21.12.2026 10:35:03"},
      {"2026-12-21 10:35:03", "2026-12-21 10:35:03"},
      {"", ""},
  };
  for (const auto& date : dates) EXPECT_EQ(FourDigitYear(date.when), date.expected) << date.when;

  // Only the program name in the header differs from HEADER1; the note about a checked build
  // follows from it, as the last check with the plain header shows.
  const std::string checked = "[21.12.2026 10:00:00] Running \"quarvel-checked\" benchmark version 1.6.4.0 with "
                              "compiler settings: \"x\".\r\n" +
                              std::string(HEADER2) + "b_a\t0\t1\t1\t2\r\n\r\n";
  const TChartData fromChecked = ReadChartInput(checked, '.');
  ASSERT_EQ(fromChecked.Notes.size(), 1u);
  EXPECT_EQ(fromChecked.Notes[0], CheckedBuildNote("quarvel-checked"));
  EXPECT_TRUE(ReadChartInput(std::string(HEADER1) + HEADER2 + "b_a\t0\t1\t1\t2\r\n\r\n", '.').Notes.empty());
}

// Block against block: per entry the two medians and the change in
// percent; entries of one block only are named, not compared.
TEST(ChartDataTest, ComparesTwoBlocksEntryByEntry) {
  const std::string earlier = std::string(HEADER1) + HEADER2 +
                              "a_a\t0\t1\t1\t400\r\na_b\t4\t1\t1\t500\r\ngone_a\t0\t1\t1\t9\r\n\r\n";
  const std::string later = std::string(HEADER1) + HEADER2 +
                            "a_a\t0\t1\t1\t300\r\na_a\t0\t1\t1\t340\r\na_b\t4\t1\t1\t550\r\nnew_c\t8\t1\t1\t7\r\n\r\n";
  const std::string file = earlier + later;
  // Both sides come from the same file, the earlier block first: the order decides which value is
  // Before and thus the sign of the change.
  const TChartComparison comparison =
      CompareChartData(ReadChartInput(file, '.', {false, 1, true}), ReadChartInput(file, '.', {false, 2, true}));
  // Only a_a and a_b occur in both blocks, and they form the single group "a".
  ASSERT_EQ(comparison.Groups.size(), 1u);
  const TCopyChange& a = *comparison.Groups[0].Copies[0];
  EXPECT_DOUBLE_EQ(a.Before, 400);
  // The median of the later runs 300 and 340. The change is (320 - 400) / 400, or -20 percent, so
  // a negative value means faster; a_b goes from 500 to 550, or +10.
  EXPECT_DOUBLE_EQ(a.After, 320);
  EXPECT_NEAR(a.ChangePercent(), -20, 1e-9) << "faster by a fifth";
  EXPECT_EQ(a.RunsAfter, 2u);
  EXPECT_NEAR(comparison.Groups[0].Copies[1]->ChangePercent(), 10, 1e-9);
  EXPECT_EQ(comparison.OnlyBefore, std::vector<std::string>{"gone_a"});
  EXPECT_EQ(comparison.OnlyAfter, std::vector<std::string>{"new_c"});
  EXPECT_EQ(CountBlocks(file), 2u);
}

TEST(ChartDataTest, TheErrorNamesTheLine) {
  try {
    // The first line is valid, so the error must count lines from 1 and name the second.
    ReadChartInput("one_a\t0\t1\t1\t2\nbroken\n", '.');
    FAIL() << "no error";
  } catch (const ChartInputError& error) {
    EXPECT_STREQ(error.what(), "Line 2 is no report line: \"broken\"");
  }
}

}  // namespace
}  // namespace quarvel
