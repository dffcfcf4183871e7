// Deliberately broken candidates fail the validation where their fault shows
// first, report that input through ErrorTrap when the check box is ticked,
// and give the same report line with it unticked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "candidates/PosExRTLUnit.h"
#include "harness/HarnessGlobals.h"
#include "harness/RandomGenerator.h"
#include "harness/ValidationTestTable.h"
#include "support/BrokenCandidates.h"
#include "support/ValidationFixture.h"

namespace quarvel {
namespace {

using testing::BrokenCase;
using testing::BrokenCases;
using testing::Message;
using testing::DereferencesEmptyStrings;
using testing::TrapsOnThreePairs;
using testing::SameObjectFoundEverywhere;

// The report of one validation: its single line.
std::vector<std::string> Report(const char* name, TPosExFunction function, const char* verdict) {
  return {testing::ValidationLine(name, function, verdict)};
}

struct RunRecord {
  std::vector<std::string> report;
  std::vector<testing::RecordingWindow::MessageBox> messageBoxes;
  std::string lastRunningTest;
  std::string finalStatus;
};

RunRecord Validate(const char* name, TPosExFunction function, bool showErrors) {
  testing::ValidationFixture fixture({name});
  PosExFunction = function;
  fixture.window.showErrorDialogChecked = showErrors;
  fixture.form.ValidateButtonClick();
  return {fixture.window.report, fixture.window.messageBoxes, fixture.LastRunningTest(),
          fixture.window.StatusText()};
}

class BrokenCandidateTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BrokenCandidateTest, FailsWhereItsFaultShowsFirst) {
  const BrokenCase& broken = BrokenCases()[GetParam()];
  SCOPED_TRACE(broken.why);
  const RunRecord ticked = Validate(broken.name, broken.function, true);
  const RunRecord unticked = Validate(broken.name, broken.function, false);

  const bool passes = broken.failingTest == nullptr;
  EXPECT_EQ(ticked.report, Report(broken.name, broken.function, passes ? "Passed" : "Failed"));
  EXPECT_EQ(ticked.lastRunningTest,
            passes ? "Running Validate" + std::to_string(ValidationTestCount()) : broken.failingTest);
  EXPECT_EQ(ticked.finalStatus, "Validate Completed");

  if (broken.firstMessage.empty()) {
    EXPECT_TRUE(ticked.messageBoxes.empty());
  } else {
    ASSERT_FALSE(ticked.messageBoxes.empty());
    EXPECT_EQ(ticked.messageBoxes.front().text, broken.firstMessage);
    EXPECT_EQ(ticked.messageBoxes.front().caption, "Error");
  }

  EXPECT_EQ(unticked.report, ticked.report) << "the check box changes no line";
  EXPECT_EQ(unticked.lastRunningTest, ticked.lastRunningTest);
  EXPECT_TRUE(unticked.messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenCandidateTest, ::testing::Range<std::size_t>(0, BrokenCases().size()),
                         [](const auto& info) { return std::string(BrokenCases()[info.param].name); });

// A mismatch stops the test at once: one message box only.
TEST(BrokenCandidate, AMismatchShowsOneMessageAndRunsNoLaterTest) {
  const RunRecord run = Validate("NegativeOffsetAsOne", testing::BrokenCaseNamed("NegativeOffsetAsOne").function, true);
  EXPECT_EQ(run.messageBoxes.size(), 1u);
}

// Every row with an empty string faults; each shows its own message box and
// the test goes on with the next row, then fails.
TEST(BrokenCandidate, EveryFaultingRowOfTest1IsReported) {
  const RunRecord run = Validate("DereferencesEmptyStrings", DereferencesEmptyStrings, true);
  std::vector<std::string> texts;
  for (const auto& box : run.messageBoxes) texts.push_back(box.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       Message("1 SubString:  String: a Offset: 2"),            // row 4
                       Message("1 SubString:  String:  Offset: 1"),             // row 5
                       Message("1 SubString:  String:  Offset: 0"),             // row 10
                       Message("1 SubString:  String:  Offset: -22"),           // row 11
                       Message("1 SubString:  String: abcdefghkip Offset: -22"),  // row 12
                       Message("1 SubString:  String: b Offset: 1"),            // row 14
                       Message("1 SubString: a String:  Offset: 1"),            // row 15
                       Message("1 SubString:  String:  Offset: 1"),             // row 20
                   }));
  EXPECT_EQ(run.report, Report("DereferencesEmptyStrings", DereferencesEmptyStrings, "Failed"));
  EXPECT_EQ(run.lastRunningTest, "Running Validate1");
}

// A fault inside a guarded sweep is reported for its own input, and the
// sweep goes on with the next input; the test fails at its end.
TEST(BrokenCandidate, FaultsInsideASweepAreReportedOneByOne) {
  const RunRecord run = Validate("TrapsOnThreePairs", TrapsOnThreePairs, true);
  std::vector<std::string> texts;
  for (const auto& box : run.messageBoxes) texts.push_back(box.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       Message("2 SubString: d String: \x96 Offset: 1"),
                       Message("2 SubString: d String: \x97 Offset: 1"),
                       Message("2 SubString: \xC8 String: \x05 Offset: 1"),
                   }));
  EXPECT_EQ(run.lastRunningTest, "Running Validate2");
  EXPECT_EQ(run.report, Report("TrapsOnThreePairs", TrapsOnThreePairs, "Failed"));
}

// Test 18 passes the same object twice: the first failing input is Offset 2
// of the two-byte random pattern, whose bytes follow from the generator's
// state (tests 13, 14 and 17 draw 3136, 256 and 3870 bytes before it).
TEST(BrokenCandidate, SameObjectFoundEverywhereFailsTest18AtOffset2) {
  TRandomGenerator generator = ValidationRandom;
  for (int draw = 0; draw < 3136 + 256 + 3870; ++draw) generator.Draw(RANDOM_BYTE_RANGE);
  std::string pattern;
  pattern += static_cast<char>(generator.Draw(RANDOM_BYTE_RANGE));
  pattern += static_cast<char>(generator.Draw(RANDOM_BYTE_RANGE));
  const std::string shown = pattern.substr(0, pattern.find('\0'));

  const RunRecord run = Validate("SameObjectFoundEverywhere", SameObjectFoundEverywhere, true);
  EXPECT_EQ(run.lastRunningTest, "Running Validate18");
  ASSERT_EQ(run.messageBoxes.size(), 1u);
  EXPECT_EQ(run.messageBoxes.front().text, Message("18 SubString: " + shown + " String: " + shown + " Offset: 2"));
  EXPECT_EQ(run.report, Report("SameObjectFoundEverywhere", SameObjectFoundEverywhere, "Failed"));
}

}  // namespace
}  // namespace quarvel
