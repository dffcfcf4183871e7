/*
 * Checks two displays that search a benchmark report for the pair of lines with the largest
 * relative spread: one pairs lines of the same function, the other pairs copies of the same
 * algorithm. A table of small reports fixes rounding, colours, ties and odd keys by hand; for each
 * case BenchmarkTest and then AlignmentTest run on one report and the edit boxes are read back.
 * Random reports then go through the form and through a plain double loop, and the two logs of
 * window writes must match entry for entry. The last test covers the split of a line into name and
 * key that the double loop builds on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>

#include "harness/HarnessFixture.h"
#include "harness/ReportLine.h"
#include "sysinfo/TextFormat.h"
#include "support/RecordingWindow.h"
#include "support/ReplayEnvironment.h"

namespace quarvel {
namespace {

// Gives a five-column line in which the name ends at the first TAB and the key follows the last
// one. The expected spreads depend on these two alone, so the three middle columns are fixed
// filler.
std::string BenchLine(const std::string& name, const std::string& total) {
  return name + "\t0\t100\t200\t" + total;
}

// 6_a and 6_c differ in the copy letter alone and so count as one algorithm; 7_a differs before
// that letter, so it pairs with neither.
const std::string VELL6A = "PosEx_Vell_IA32_6_a";
const std::string VELL6C = "PosEx_Vell_IA32_6_c";
const std::string VELL7A = "PosEx_Vell_IA32_7_a";
const std::string RTL = "PosEx_RTLFixed";

// Expected texts of the repeat display. One name is enough, since both lines of a pair carry the
// same one; empty texts with INFO mean that no pair won.
struct RepeatBoxes {
  std::string bench1, bench2, name, spread;
  TEditColour colour;
};
// Here the two lines may be different copies, hence two names. There is no colour because the test
// demands that this display sets none.
struct AlignmentBoxes {
  std::string bench1, bench2, spread, name1, name2;
};

struct SpreadCase {
  std::vector<std::string> report;
  char separator;
  RepeatBoxes repeat;
  AlignmentBoxes alignment;
  const char* why;
};

const TEditColour INFO = TEditColour::Info, GREEN = TEditColour::Green, YELLOW = TEditColour::Yellow,
                  RED = TEditColour::Red;

// The spread is 100 * |a - b| divided by the mean of a and b: 195 and 205 differ by 10 around 200,
// which is 5.0; 400 and 410 give 1000 / 405 = 2.469. A key that is no number counts as 0, so
// "Failed" against 400 gives 40000 / 200 = 200.0, while two such keys give 0 / 0, which wins no
// comparison.
const SpreadCase SPREAD_CASES[] = {
    {{BenchLine(VELL6A, "400"), BenchLine(VELL6A, "410")}, '.',
     {"400", "410", VELL6A, "2.5", YELLOW}, {"400", "410", "2.5", VELL6A, VELL6A},
     "400 and 410: 2.469... shown as 2.5, yellow; one copy twice also pairs for alignment"},
    {{BenchLine(VELL6A, "400"), BenchLine(VELL6A, "400")}, '.',
     {"400", "400", VELL6A, "0.0", GREEN}, {"", "", "", "", ""},
     "equal totals: the repeat display shows 0.0 in green, the alignment display stays empty"},
    {{BenchLine(VELL6A, "99"), BenchLine(VELL6A, "101")}, '.',
     {"99", "101", VELL6A, "2.0", GREEN}, {"99", "101", "2.0", VELL6A, VELL6A}, "exactly 2.0 stays green"},
    {{BenchLine(VELL6A, "195"), BenchLine(VELL6A, "205")}, '.',
     {"195", "205", VELL6A, "5.0", YELLOW}, {"195", "205", "5.0", VELL6A, VELL6A}, "exactly 5.0 stays yellow"},
    {{BenchLine(VELL6A, "100"), BenchLine(VELL6A, "110")}, '.',
     {"100", "110", VELL6A, "9.5", RED}, {"100", "110", "9.5", VELL6A, VELL6A}, "above 5.0 is red"},
    {{BenchLine(VELL6A, "123456"), BenchLine(VELL6A, "12345")}, '.',
     {"12345", "12345", VELL6A, "0.0", GREEN}, {"", "", "", "", ""},
     "a total of 123456 is read as its first five characters"},
    {{BenchLine(VELL6A, "400"), BenchLine(VELL7A, "500"), BenchLine(VELL6C, "410")}, '.',
     {"", "", "", "", INFO}, {"400", "410", "2.5", VELL6A, VELL6C},
     "copies a and c of one algorithm pair for alignment; another algorithm's copy a does not"},
    {{BenchLine(RTL, "300"), BenchLine(RTL, "330")}, '.',
     {"300", "330", RTL, "9.5", RED}, {"300", "330", "9.5", RTL, RTL},
     "the reference's name ends in d, so it pairs for alignment too"},
    {{BenchLine(VELL6A, "9999"), BenchLine(VELL6A, "400")}, '.',
     {"9999", "400", VELL6A, "184.6", RED}, {"9999", "400", "184.6", VELL6A, VELL6A},
     "a failed benchmark enters with 9999"},
    {{VELL6A + "\t0\tPassed", VELL6A + "\t0\tPassed"}, '.',
     {"", "", "", "", INFO}, {"", "", "", "", ""},
     "two keys that are no numbers count as 0 and their spread never wins"},
    {{VELL6A + "\t0\tFailed", BenchLine(VELL6A, "400")}, '.',
     {"Faile", "400", VELL6A, "200.0", RED}, {"Faile", "400", "200.0", VELL6A, VELL6A},
     "a key that is no number counts as 0 without a message"},
    {{BenchLine(VELL6A, "100"), BenchLine(VELL6A, "110"), BenchLine(VELL6A, "100")}, '.',
     {"110", "100", VELL6A, "9.5", RED}, {"100", "110", "9.5", VELL6A, VELL6A},
     "an equal spread: the repeat display takes the last pair, the alignment display keeps the first"},
    {{BenchLine(VELL6A, "400"), BenchLine(VELL6A, "410")}, ',',
     {"400", "410", VELL6A, "2,5", YELLOW}, {"400", "410", "2,5", VELL6A, VELL6A}, "the user's decimal separator"},
    {{BenchLine(VELL6A, "2,5"), BenchLine(VELL6A, "2,6")}, ',',
     {"2,5", "2,6", VELL6A, "3,9", YELLOW}, {"2,5", "2,6", "3,9", VELL6A, VELL6A},
     "keys are parsed with the user's decimal separator"},
};

struct SpreadDisplaysTest : ::testing::Test, testing::HarnessFixture {};

TEST_F(SpreadDisplaysTest, ShowTheWorstPairOfEachCase) {
  for (const SpreadCase& c : SPREAD_CASES) {
    // Window and form serve all cases of the table, so texts and colours left by the case before
    // must go; otherwise a display that wrote nothing could still match.
    window.editTexts.clear();
    window.editColours.clear();
    window.report = c.report;
    // Must be set before the displays run: the separator governs both how keys are parsed and how
    // the percentage is written.
    environment.decimalSeparator = c.separator;
    form.BenchmarkTest();
    form.AlignmentTest();
    EXPECT_EQ(window.EditText(TEditBox::SpreadBench1Edit), c.repeat.bench1) << c.why;
    EXPECT_EQ(window.EditText(TEditBox::SpreadBench2Edit), c.repeat.bench2) << c.why;
    EXPECT_EQ(window.EditText(TEditBox::FunctionNameEdit), c.repeat.name) << c.why;
    EXPECT_EQ(window.EditText(TEditBox::MaxSpreadBenchPercentageEdit), c.repeat.spread) << c.why;
    // The lookup with at needs an entry, so the display has to set a colour in every case, also
    // INFO when no pair won.
    EXPECT_EQ(window.editColours.at(TEditBox::MaxSpreadBenchPercentageEdit), c.repeat.colour) << c.why;
    EXPECT_EQ(window.EditText(TEditBox::AlignSpreadBench1Edit), c.alignment.bench1) << c.why;
    EXPECT_EQ(window.EditText(TEditBox::AlignSpreadBench2Edit), c.alignment.bench2) << c.why;
    EXPECT_EQ(window.EditText(TEditBox::AlignMaxSpreadBenchPercentageEdit), c.alignment.spread) << c.why;
    EXPECT_EQ(window.EditText(TEditBox::AlignFunctionName1Edit), c.alignment.name1) << c.why;
    EXPECT_EQ(window.EditText(TEditBox::AlignFunctionName2Edit), c.alignment.name2) << c.why;
    EXPECT_EQ(window.editColours.count(TEditBox::AlignMaxSpreadBenchPercentageEdit), 0u)
        << c.why << ": the alignment display never colours its box";
  }
}

// With no line or one line there is no pair, and the boxes keep what they show. This differs from
// a longer report without a matching pair, where the boxes are emptied.
TEST_F(SpreadDisplaysTest, FewerThanTwoLinesChangeNoBox) {
  for (const std::vector<std::string>& report :
       {std::vector<std::string>{}, std::vector<std::string>{BenchLine(VELL6A, "400")}}) {
    window.editWrites.clear();
    window.report = report;
    form.BenchmarkTest();
    form.AlignmentTest();
    EXPECT_TRUE(window.editWrites.empty()) << report.size() << " lines";
    EXPECT_TRUE(window.editColours.empty()) << report.size() << " lines";
  }
}

TEST_F(SpreadDisplaysTest, EveryNewMaximumIsShownAndRepainted) {
  window.report = {BenchLine(VELL6A, "100"), BenchLine(VELL6A, "101"), BenchLine(VELL6A, "120")};
  form.BenchmarkTest();
  // Pairs in order: (0,1) 1.0, (0,2) 18.2, (1,2) 17.2: two new maxima.
  EXPECT_EQ(window.repaints, 2);
  // 18.2 is what identifies the pair (0,2): the second box would read 120 for the pair (1,2) as
  // well.
  EXPECT_EQ(window.EditText(TEditBox::MaxSpreadBenchPercentageEdit), "18.2");
  EXPECT_EQ(window.EditText(TEditBox::SpreadBench2Edit), "120");
}

// Both displays as loops over every pair of lines, writing each new
// maximum as the boxes show it: the model the displays must agree with,
// write for write.
struct DisplayWritesWindow : testing::RecordingWindow {
  using RecordingWindow::RecordingWindow;
  // One entry per write, in order: box=text, box#colour or repaint. The overrides do not forward
  // to the base class, so this log is the record to compare, and it also catches a wrong order or
  // a superfluous write that the final box contents would hide.
  std::vector<std::string> log;
  void SetEditText(TEditBox box, const std::string& text) override {
    log.push_back(std::to_string(static_cast<int>(box)) + "=" + text);
  }
  void SetEditColour(TEditBox box, TEditColour colour) override {
    log.push_back(std::to_string(static_cast<int>(box)) + "#" + std::to_string(static_cast<int>(colour)));
  }
  void RepaintNow() override { log.push_back("repaint"); }
};

// Needs a report of at least two lines, because it empties the boxes without looking at the size,
// whereas the displays leave them alone below two. It parses and formats with '.', so the
// environment it is compared with must use that separator too.
std::vector<std::string> DisplaysOverEveryPair(const std::vector<std::string>& report) {
  DisplayWritesWindow model{testing::CandidateRadioItems()};
  auto text = [&](TEditBox box, const std::string& value) { model.SetEditText(box, value); };
  auto key = [](const std::string& line) {
    long double value = 0;
    // The key is cut to five characters before parsing, so 123456 counts as 12345; text that does
    // not parse counts as 0.
    return TryParseFloat(KeyTextOf(line).substr(0, 5), '.', value) ? static_cast<double>(value) : 0.0;
  };
  auto spread = [&](const std::string& a, const std::string& b) {
    return 100 * std::fabs(key(a) - key(b)) / ((key(a) + key(b)) / 2);
  };
  auto percent = [](double value) { return FormatFixed(value, 9, 1, '.'); };
  for (TEditBox box : {TEditBox::SpreadBench1Edit, TEditBox::SpreadBench2Edit, TEditBox::FunctionNameEdit,
                       TEditBox::MaxSpreadBenchPercentageEdit})
    text(box, "");
  // This colour stays if no pair wins below.
  model.SetEditColour(TEditBox::MaxSpreadBenchPercentageEdit, TEditColour::Info);
  // Starting at 0 and accepting equality lets a spread of 0 win, so two equal totals show 0.0 in
  // green.
  double max = 0;
  for (std::size_t i = 0; i < report.size(); ++i)
    for (std::size_t j = i + 1; j < report.size(); ++j) {
      if (FunctionNameOf(report[i]) != FunctionNameOf(report[j])) continue;
      const double value = spread(report[i], report[j]);
      // Written as a negated >= so that NaN, the spread of two zero keys, is skipped; value < max
      // would be false for NaN and let it through. Equality passes, so the last of several equal
      // pairs stays.
      if (!(value >= max)) continue;
      text(TEditBox::SpreadBench1Edit, std::string(KeyTextOf(report[i]).substr(0, 5)));
      text(TEditBox::SpreadBench2Edit, std::string(KeyTextOf(report[j]).substr(0, 5)));
      max = value;
      text(TEditBox::MaxSpreadBenchPercentageEdit, percent(max));
      text(TEditBox::FunctionNameEdit, std::string(FunctionNameOf(report[i])));
      // Both limits are strict and apply to the unrounded value: 97 and 99 give 2.04, shown as 2.0
      // but coloured yellow.
      model.SetEditColour(TEditBox::MaxSpreadBenchPercentageEdit,
                          max > 5 ? TEditColour::Red : max > 2 ? TEditColour::Yellow : TEditColour::Green);
      model.RepaintNow();
    }
  // The alignment part starts only after the repeat part is complete, matching the order in which
  // the test calls the two displays.
  for (TEditBox box : {TEditBox::AlignSpreadBench1Edit, TEditBox::AlignSpreadBench2Edit,
                       TEditBox::AlignMaxSpreadBenchPercentageEdit, TEditBox::AlignFunctionName1Edit,
                       TEditBox::AlignFunctionName2Edit})
    text(box, "");
  // Drops the last two characters of a name ending in a to d: PosEx_Vell_IA32_6_a becomes
  // PosEx_Vell_IA32_6, and PosEx_RTLFixed becomes PosEx_RTLFix. Other names give the marker "\n";
  // emptiness is tested first because back() needs a character.
  auto copyOf = [](std::string_view name) {
    return name.empty() || name.back() < 'a' || name.back() > 'd' ? std::string("\n")
                                                                  : std::string(name.substr(0, name.size() - 2));
  };
  // Without this reset the alignment pairs would have to beat the repeat display's maximum.
  max = 0;
  for (std::size_t i = 0; i < report.size(); ++i)
    for (std::size_t j = i + 1; j < report.size(); ++j) {
      const std::string algorithm = copyOf(FunctionNameOf(report[i]));
      // The marker is ruled out first, or two names without a copy letter would compare equal and
      // pair up.
      if (algorithm == "\n" || algorithm != copyOf(FunctionNameOf(report[j]))) continue;
      const double value = spread(report[i], report[j]);
      // Strictly greater, unlike the repeat loop: the first of equal pairs stays, a spread of 0
      // leaves the boxes empty, and NaN is skipped as well.
      if (!(value > max)) continue;
      text(TEditBox::AlignSpreadBench1Edit, std::string(KeyTextOf(report[i]).substr(0, 5)));
      text(TEditBox::AlignSpreadBench2Edit, std::string(KeyTextOf(report[j]).substr(0, 5)));
      max = value;
      text(TEditBox::AlignMaxSpreadBenchPercentageEdit, percent(max));
      text(TEditBox::AlignFunctionName1Edit, std::string(FunctionNameOf(report[i])));
      text(TEditBox::AlignFunctionName2Edit, std::string(FunctionNameOf(report[j])));
      model.RepaintNow();
    }
  return model.log;
}

TEST(SpreadDisplaysModelTest, AgreesWithTheLoopsOverEveryPairOnRandomReports) {
  DisplayWritesWindow window{testing::CandidateRadioItems()};
  testing::ReplayEnvironment environment;
  TMainForm form{window, environment};
  // Copies of two algorithms and the reference, so a random report holds repeats of one name,
  // pairs of different copies, and lines that must not pair.
  const char* const names[] = {"PosEx_Vell_IA32_6_a", "PosEx_Vell_IA32_6_b", "PosEx_Vell_IA32_6_c",
                               "PosEx_Mox_Pas_1_d",   "PosEx_Mox_Pas_1_a",   "PosEx_RTLFixed"};
  // Zero, text, a negative, an overlong and a fractional key. -3 with 0 gives 300 / -1.5 = -200, a
  // negative spread that must lose against the starting maximum of 0.
  const char* const oddKeys[] = {"0", "Passed", "-3", "123456", "0.5"};
  // The fixed seed gives the same 300 reports on each run, so a round number in a failure can be
  // reproduced.
  std::mt19937 random(8);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> report;
    // 2 to 31 lines; the model does not hold for fewer than two.
    const int size = 2 + static_cast<int>(random() % 30);
    for (int line = 0; line < size; ++line) {
      // About one key in twelve is odd; the others are 95 to 106. That narrow range yields many
      // ties and spreads from 0 up to 1100 / 100.5 = 10.9, enough to reach all three colours.
      const std::string key = random() % 12 == 0 ? oddKeys[random() % std::size(oddKeys)]
                                                 : std::to_string(95 + random() % 12);
      report.push_back(std::string(names[random() % std::size(names)]) + "\t0\t1\t2\t" + key);
    }
    window.log.clear();
    window.report = report;
    form.BenchmarkTest();
    form.AlignmentTest();
    ASSERT_EQ(window.log, DisplaysOverEveryPair(report)) << "round " << round;
  }
}

// tabPosition counts from 1, and 0 means that the line has no TAB.
struct LinePartsCase {
  const char* line;
  int tabPosition;
  const char* name;
  const char* key;
  const char* why;
};

// The name ends at the first TAB and the key starts after the last, so the columns between belong
// to neither: PosEx_RTLFixed has 14 characters, which puts its TAB at 15.
const LinePartsCase LINE_PARTS_CASES[] = {
    {"PosEx_RTLFixed\t0\t1\t2\t3", 15, "PosEx_RTLFixed", "3", "a benchmark line"},
    {"PosEx_RTLFixed\tC\tPassed", 15, "PosEx_RTLFixed", "Passed", "a validation line"},
    {"\tx", 1, "", "x", "an empty name"},
    {"abc\t", 4, "abc", "", "an empty key"},
    {"no tab", 0, "", "no tab", "a line without TAB: no name, the whole line as key"},
    {"", 0, "", "", "the empty line"},
};

TEST(ReportLine, SplitsNameAndKey) {
  for (const LinePartsCase& c : LINE_PARTS_CASES) {
    EXPECT_EQ(CharPos('\t', c.line), c.tabPosition) << c.why;
    EXPECT_EQ(FunctionNameOf(c.line), c.name) << c.why;
    EXPECT_EQ(KeyTextOf(c.line), c.key) << c.why;
  }
}

}  // namespace
}  // namespace quarvel
