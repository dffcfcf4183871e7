// The shape of each validation test as the window sees it (status line,
// progress range and positions, repaints), the random generator, the test
// set and the page layout of test 20.
#include <gtest/gtest.h>

#include <cstdint>

#include "candidates/PosExRTLUnit.h"
#include "harness/HarnessGlobals.h"
#include "harness/RandomGenerator.h"
#include "platform/FaultGuard.h"
#include "support/ValidationFixture.h"

namespace quarvel {
namespace {

using testing::RecordingWindow;

using TValidation = bool (TMainForm::*)();

// What the window must record for one validation test run with the reference. The member pointer
// lets a single parameterised test call any of the twenty methods.
struct TestShape {
  int number;
  TValidation validation;
  bool progress;  // false: the test touches no progress bar
  // The progress bar visits every value from minimum to maximum once; both are 0 and unused when
  // progress is false.
  int minimum, maximum;
  // Can exceed the number of progress positions: test 4 moves through the 26 positions 90 to 115
  // but repaints in its inner loop, which gives 1 + 676 = 677.
  int repaints;  // the one on entry included
};

// Repaints: test 4 and 5 per W (26 x 26, 21 x 21), test 6 per Q (46 x 21),
// test 7 per Q (6 x 6 x 6); all others once per outer step.
const TestShape SHAPES[] = {
    {1, &TMainForm::Validate1, true, 0, 42, 1 + 43},
    {2, &TMainForm::Validate2, true, 1, 255, 1 + 255},
    {3, &TMainForm::Validate3, true, 0, 75, 1 + 76},
    {4, &TMainForm::Validate4, true, 90, 115, 1 + 26 * 26},
    {5, &TMainForm::Validate5, true, 0, 20, 1 + 21 * 21},
    {6, &TMainForm::Validate6, true, 0, 45, 1 + 46 * 21},
    {7, &TMainForm::Validate7, true, 55, 60, 1 + 6 * 6 * 6},
    {8, &TMainForm::Validate8, false, 0, 0, 1},
    {9, &TMainForm::Validate9, false, 0, 0, 1},
    {10, &TMainForm::Validate10, false, 0, 0, 1},
    {11, &TMainForm::Validate11, false, 0, 0, 1},
    {12, &TMainForm::Validate12, true, 0, 255, 1 + 256},
    {13, &TMainForm::Validate13, true, 0, 55, 1 + 56},
    {14, &TMainForm::Validate14, true, 0, 15, 1 + 16},
    {15, &TMainForm::Validate15, true, 1, 15, 1 + 15},
    {16, &TMainForm::Validate16, false, 0, 0, 1},
    {17, &TMainForm::Validate17, true, 1, 15, 1 + 15},
    {18, &TMainForm::Validate18, true, 1, 2500, 1 + 2500},
    {19, &TMainForm::Validate19, true, 1, 2000, 1 + 2000},
    {20, &TMainForm::Validate20, false, 0, 0, 1},
};

class ValidationShapeTest : public ::testing::TestWithParam<TestShape> {};

TEST_P(ValidationShapeTest, StatusProgressAndRepaintsOfTheReference) {
  const TestShape& shape = GetParam();
  testing::ValidationFixture fixture({"PosEx_RTLFixed"});

  // The inner parentheses are required, since a call binds tighter than .* does.
  EXPECT_TRUE((fixture.form.*shape.validation)());

  const RecordingWindow& window = fixture.window;
  EXPECT_EQ(window.statusTexts, std::vector<std::string>{"Running Validate" + std::to_string(shape.number)});
  EXPECT_EQ(window.repaints, shape.repaints);
  if (!shape.progress) {
    EXPECT_TRUE(window.progressEvents.empty());
    // A test without a progress bar has no events, so the sequence built below does not apply to
    // it.
    return;
  }
  using Event = RecordingWindow::ProgressEvent;
  // The maximum is first raised to the largest int, then minimum and maximum follow. In this order
  // the minimum cannot pass the maximum on the way, as it would when going from 0..42 straight to
  // a minimum of 90.
  std::vector<std::pair<Event::Kind, int>> expected = {
      {Event::Max, 2147483647}, {Event::Min, shape.minimum}, {Event::Max, shape.maximum}};
  for (int position = shape.minimum; position <= shape.maximum; ++position)
    expected.push_back({Event::Position, position});
  // Reduced to pairs of kind and value, so that one comparison covers number, order and values of
  // the events.
  std::vector<std::pair<Event::Kind, int>> seen;
  for (const Event& event : window.progressEvents) seen.push_back({event.kind, event.value});
  EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Tests, ValidationShapeTest, ::testing::ValuesIn(SHAPES),
                         [](const auto& info) { return "Validate" + std::to_string(info.param.number); });

// Pins the sequence from state 0. A change to the generator would alter the random inputs of the
// validation tests and the states in which their runs end.
TEST(RandomGenerator, StartsAtZeroAndDrawsTheKnownSequence) {
  TRandomGenerator generator;
  EXPECT_EQ(generator.State(), 0u);
  std::vector<uint32_t> draws;
  for (int draw = 0; draw < 5; ++draw) draws.push_back(generator.Draw(RANDOM_BYTE_RANGE));
  EXPECT_EQ(draws, (std::vector<uint32_t>{0, 8, 219, 51, 69}));
}

TEST(RandomGenerator, RunsOnAcrossValidations) {
  testing::ValidationFixture fixture({"PosEx_RTLFixed"});
  const uint32_t before = ValidationRandom.State();
  // An independent copy taken before the run; advancing it by 56 * 56 = 3136 draws predicts the
  // state that test 13 must leave.
  TRandomGenerator expected = ValidationRandom;
  for (int draw = 0; draw < 56 * 56; ++draw) expected.Draw(RANDOM_BYTE_RANGE);
  ASSERT_TRUE(fixture.form.Validate13());
  // Shows that the test drew from the shared generator at all.
  EXPECT_NE(ValidationRandom.State(), before);
  EXPECT_EQ(ValidationRandom.State(), expected.State()) << "one draw per step of test 13, never reseeded";
}

TEST(TestSet, RowsAreOwnHeapCopiesAndEmptyIsNull) {
  testing::ValidationFixture fixture({"PosEx_RTLFixed"});
  ASSERT_EQ(fixture.form.TestSetArray.size(), 43u);
  for (const TTestSet& row : fixture.form.TestSetArray) {
    for (const SharedString* string : {&row.SubStr, &row.S}) {
      // An empty string has a null handle, so there is no length, count or terminator to look at.
      if (string->Handle() == nullptr) continue;
      EXPECT_GT(string->Length(), 0);
      // A count of 1 means that the row is the sole owner of its copy; strings in test 20's
      // read-only pages carry -1 instead.
      EXPECT_EQ(string->RefCount(), 1);
      EXPECT_EQ(string->Handle()[string->Length()], '\0');
    }
  }
  const TTestSet& last = fixture.form.TestSetArray.back();
  // The lengths 6 and 11 are given explicitly because the zero bytes would otherwise end the
  // literals at once. The result counts from 1: of the eight leading zeros the pattern needs the
  // last four, so the match starts at 5.
  EXPECT_EQ(last.SubStr.View(), std::string_view("\0\0\0\0\1\b", 6));
  EXPECT_EQ(last.S.View(), std::string_view("\0\0\0\0\0\0\0\0\1\b\1", 11));
  EXPECT_EQ(last.CorrectResult, 5);
}

// ---- The pages of test 20 as the candidate finds them ------------------------

struct PageProbe {
  // The defaults are the opposite of what the test expects, so a field that the probe did not fill
  // fails its check.
  bool called = false;
  int32_t subStrLength = 0, sLength = 0;
  bool headerReadable = false;       // the 8 header bytes in front of SubStr
  bool frontReadable = true;         // the byte in front of SubStr's header
  bool afterSubStrReadable = false;  // the page after SubStr
  bool afterSReadable = false;       // the page after S
  bool subStrWritable = true, sWritable = true;
  bool charactersAsBuilt = false;
};
// A candidate is a plain function without room for context, so the findings travel through this
// variable.
PageProbe probe;

// Tries a one-byte read under the fault guard, which turns a fault into CandidateFault. volatile
// keeps the unused read from being dropped, and the sanitizers are off because the address may lie
// outside the string.
__attribute__((no_sanitize("address", "undefined"))) bool Readable(const char* address) {
  try {
    platform::CallGuarded([address] { return *static_cast<const volatile char*>(address); });
    return true;
  } catch (const platform::CandidateFault&) {
    return false;
  }
}

// Rewrites a byte with its own value: faults only on a read-only page.
__attribute__((no_sanitize("address", "undefined"))) bool Writable(const char* address) {
  try {
    platform::CallGuarded([address] {
      // volatile again, or the assignment of a byte to itself could be removed and no page would
      // look read-only.
      volatile char* byte = const_cast<char*>(address);
      *byte = *byte;
      return 0;
    });
    return true;
  } catch (const platform::CandidateFault&) {
    return false;
  }
}

// Has a candidate's signature, so that test 20 calls it with its own strings and it can examine
// the pages around them. It returns 0, the result test 20 accepts.
__attribute__((no_sanitize("address", "undefined"))) int32_t ProbePages(CountedString SubStr, CountedString S,
                                                                        int32_t) {
  probe.called = true;
  probe.subStrLength = LengthOf(SubStr);
  probe.sLength = LengthOf(S);
  // The read test comes first: the reference count is part of the header and is touched only once
  // the header has proved readable.
  probe.headerReadable = Readable(SubStr - 8) && RefCountOf(SubStr) == -1 && RefCountOf(S) == -1;
  // One byte before the eight header bytes, the last byte of the page in front.
  probe.frontReadable = Readable(SubStr - 9);
  // The string ends at a page boundary, so these are the first and last bytes of the following
  // page.
  probe.afterSubStrReadable = Readable(SubStr + probe.subStrLength) && Readable(SubStr + probe.subStrLength + 4095);
  probe.afterSReadable = Readable(S + probe.sLength) && Readable(S + probe.sLength + 4095);
  // Tries the first and the last character; one successful write is enough to make the field true
  // and fail the test.
  probe.subStrWritable = Writable(SubStr) || Writable(SubStr + probe.subStrLength - 1);
  probe.sWritable = Writable(S) || Writable(S + probe.sLength - 1);
  bool asBuilt = true;
  // SubStr counts upwards modulo 256 and S downwards: 0, 255, 254 and so on to 1, then 0 again.
  // The outer modulo turns the 256 at I = 0 into 0.
  for (int32_t I = 0; I < probe.subStrLength; ++I) asBuilt &= static_cast<uint8_t>(SubStr[I]) == I % 256;
  for (int32_t I = 0; I < probe.sLength; ++I) asBuilt &= static_cast<uint8_t>(S[I]) == (256 - I % 256) % 256;
  probe.charactersAsBuilt = asBuilt;
  return 0;
}

TEST(Validate20, OnlyThePageInFrontOfThePatternIsInaccessibleAndBothStringsAreReadOnly) {
  testing::ValidationFixture fixture({"ProbePages"});
  PosExFunction = ProbePages;
  // Resets findings from an earlier run in the same process.
  probe = {};
  EXPECT_TRUE(fixture.form.Validate20());
  // If the candidate was not called, the remaining fields hold mere defaults, so the test stops
  // here.
  ASSERT_TRUE(probe.called);
  // With its 8-byte header the pattern fills one page of 4096 bytes, and S with its header fills
  // three: 12280 + 8 = 12288.
  EXPECT_EQ(probe.subStrLength, 4088);
  EXPECT_EQ(probe.sLength, 12280);
  EXPECT_TRUE(probe.headerReadable);
  EXPECT_FALSE(probe.frontReadable);
  EXPECT_TRUE(probe.afterSubStrReadable);
  EXPECT_TRUE(probe.afterSReadable);
  EXPECT_FALSE(probe.subStrWritable);
  EXPECT_FALSE(probe.sWritable);
  EXPECT_TRUE(probe.charactersAsBuilt);
  EXPECT_TRUE(fixture.window.messageBoxes.empty());
}

// ---- The run ---------------------------------------------------------------

int32_t AlwaysOne(CountedString, CountedString, int32_t) { return 1; }

// The first row looks for 0 0 1 8 in 0 0 0 1 8 1, where the match is at 2, so a constant 1 fails
// at once. No status text of a second test may follow, but the report line and the completion
// status still appear.
TEST(ValidationRun, AFailureInTest1EndsTheRunThere) {
  testing::ValidationFixture fixture({"AlwaysOne"});
  PosExFunction = AlwaysOne;
  fixture.form.ValidateButtonClick();
  EXPECT_EQ(fixture.window.statusTexts, (std::vector<std::string>{"Running Validate1", "Validate Completed"}));
  EXPECT_EQ(fixture.window.report, std::vector<std::string>{testing::ValidationLine("AlwaysOne", AlwaysOne, "Failed")});
}

// ValidateCurrentCandidate adds the report line but not "Validate Completed", which comes from
// ValidateButtonClick. The ticked check box makes the failure appear as a message box.
TEST(ValidationRun, TheSingleCandidateRunLeavesTheStatusLineToItsCaller) {
  testing::ValidationFixture fixture({"AlwaysOne"});
  PosExFunction = AlwaysOne;
  fixture.window.showErrorDialogChecked = true;
  fixture.form.ValidateCurrentCandidate();
  EXPECT_EQ(fixture.window.statusTexts, std::vector<std::string>{"Running Validate1"});
  EXPECT_EQ(fixture.window.report.size(), 1u);
  ASSERT_EQ(fixture.window.messageBoxes.size(), 1u);
  // Row 0, [0 0 1 8] in [0 0 0 1 8 1]: both strings end at their first zero
  // byte in the message.
  EXPECT_EQ(fixture.window.messageBoxes[0].text, "Function failed in Validate1 SubString:  String:  Offset: 1");
}

}  // namespace
}  // namespace quarvel
