// The validation engine gives the window's sequential run, line for line and
// failure for failure, however many workers it uses and wherever failing
// candidates stand in the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "candidates/CandidateTable.h"
#include "harness/HarnessGlobals.h"
#include "harness/RandomGenerator.h"
#include "harness/ValidationEngine.h"
#include "support/BrokenCandidates.h"
#include "support/ValidationFixture.h"

namespace quarvel {
namespace {

TCandidateUnderTest Broken(const char* name) {
  const testing::BrokenCase& broken = testing::BrokenCaseNamed(name);
  return {broken.name, broken.function};
}

TCandidateUnderTest BuiltIn(const char* name) {
  for (const TCandidateEntry& entry : CandidateEntries())
    if (entry.name == name) return {entry.name, entry.function};
  throw std::out_of_range(name);
}

// What the window's thread gives for the same entries: each selected in turn
// and validated with the check box ticked, the random state running on.
struct TWindowRun {
  std::vector<std::string> lines;
  std::vector<std::string> firstMessages;  // per entry; empty: no message box
  uint32_t endRandomState = 0;
};

TWindowRun RunOnTheWindowsThread(const std::vector<TCandidateUnderTest>& entries, uint32_t startState) {
  ValidationRandom.Restore(startState);
  TWindowRun run;
  for (const TCandidateUnderTest& entry : entries) {
    testing::ValidationFixture fixture({entry.name});
    fixture.window.showErrorDialogChecked = true;
    PosExFunction = entry.function;
    fixture.form.ValidateCurrentCandidate();
    run.lines.push_back(fixture.window.report.at(0));
    run.firstMessages.push_back(fixture.window.messageBoxes.empty() ? "" : fixture.window.messageBoxes[0].text);
  }
  run.endRandomState = ValidationRandom.State();
  return run;
}

void ExpectSameAsTheWindow(const std::vector<TValidationOutcome>& outcomes, const TWindowRun& window,
                           const std::vector<TCandidateUnderTest>& entries) {
  ASSERT_EQ(outcomes.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(outcomes[i].name, entries[i].name);
    EXPECT_EQ(outcomes[i].reportLine, window.lines[i]);
    EXPECT_EQ(outcomes[i].passed, window.lines[i].ends_with("\tPassed"));
    EXPECT_EQ(outcomes[i].failure.has_value(), !outcomes[i].passed);
    if (!window.firstMessages[i].empty()) {
      ASSERT_TRUE(outcomes[i].failure.has_value());
      EXPECT_EQ(outcomes[i].failure->message, window.firstMessages[i]);
    }
  }
  EXPECT_EQ(outcomes.back().endRandomState, window.endRandomState) << "the random state runs on as in the window";
}

// Failing entries first, in the middle, two in a row and last, among entries
// that pass: every failure changes the random state of the entries after it,
// so the engine must repair its speculation. Three workers, also on a
// machine with fewer processors. Every planted fault here depends on the
// strings only, not on where the allocator put them (the last entry faults
// on test 20's read-only pages, having drawn all its numbers).
TEST(ValidationEngine, PlantedFailuresGiveTheSequentialRunsLinesAndFailures) {
  const std::vector<TCandidateUnderTest> entries = {
      Broken("NegativeOffsetAsOne"),      BuiltIn("PosEx_Pirl_SSE2_1_a"),
      Broken("PositionInAByte"),          BuiltIn("PosEx_Vell_IA32_6_b"),
      Broken("TrapsOnEmptiedPattern"),    Broken("CaseInsensitive"),
      BuiltIn("PosEx_Pirl_SSE_1_c"),      Broken("WritesASentinel"),
  };
  constexpr uint32_t START = 12345;
  const TWindowRun window = RunOnTheWindowsThread(entries, START);

  TValidationEngineOptions options;
  options.jobs = 3;
  options.startRandomState = START;
  std::vector<std::size_t> progress;
  options.progress = [&](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, entries.size());
    progress.push_back(done);
  };
  const std::vector<TValidationOutcome> parallel = ValidateCandidates(entries, options);
  ExpectSameAsTheWindow(parallel, window, entries);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), entries.size());

  options.jobs = 1;
  options.progress = {};
  const std::vector<TValidationOutcome> sequential = ValidateCandidates(entries, options);
  ASSERT_EQ(sequential.size(), parallel.size());
  for (std::size_t i = 0; i < parallel.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(parallel[i].reportLine, sequential[i].reportLine);
    EXPECT_EQ(parallel[i].endRandomState, sequential[i].endRandomState);
    ASSERT_EQ(parallel[i].failure.has_value(), sequential[i].failure.has_value());
    if (!parallel[i].failure) continue;
    const TValidationFailure& a = *parallel[i].failure;
    const TValidationFailure& b = *sequential[i].failure;
    EXPECT_EQ(std::tie(a.test, a.pattern, a.text, a.offset, a.expected, a.returned, a.reason, a.message),
              std::tie(b.test, b.pattern, b.text, b.offset, b.expected, b.returned, b.reason, b.message));
  }
}

// A passing run draws the same numbers whatever the candidate.
TEST(ValidationEngine, APassingRunEndsWhereThePredictionSays) {
  const TValidationOutcome outcome = ValidateCandidateFrom(BuiltIn("PosEx_Pirl_SSE2_1_a"), 77);
  ASSERT_TRUE(outcome.passed);
  EXPECT_EQ(outcome.endRandomState, StateAfterPassingRun(77));
  EXPECT_FALSE(outcome.failure.has_value());
}

struct FailureCase {
  const char* name;
  int test;
  std::string pattern, text;
  int32_t offset;
  std::optional<int32_t> expected, returned;
  const char* reasonStart;
};

std::string Descending256() {
  std::string text;
  for (int byte = 255; byte >= 0; --byte) text += static_cast<char>(byte);
  return text;
}

// The failing input with both results, as ErrorTrap would show it, and the
// faults that the tests without ErrorTrap meet.
TEST(ValidationEngine, AFailureCarriesItsInputAndBothResults) {
  const FailureCase cases[] = {
      {"NegativeOffsetAsOne", 1, "kip", "abcdefghkip", -22, 0, 9, "wrong result"},
      {"CaseInsensitive", 2, "A", "a", 1, 0, 1, "wrong result"},
      {"PositionInAByte", 12, std::string(1, '\0'), Descending256(), 1, 256, 0, "wrong result"},
      {"EmptinessFromPointer", 8, "", "zz", 1, 0, 1, "wrong result"},
      {"TrapsOnEmptiedPattern", 8, "", "zz", 1, 0, std::nullopt, "fault: signal 4 (SIGILL)"},
  };
  for (const FailureCase& expected : cases) {
    SCOPED_TRACE(expected.name);
    const TCandidateUnderTest candidate = Broken(expected.name);
    const TValidationOutcome outcome = ValidateCandidateFrom(candidate, 0);
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.reportLine, testing::ValidationLine(expected.name, candidate.function, "Failed"));
    EXPECT_EQ(outcome.alignmentDigit, outcome.reportLine[outcome.name.size() + 1]);
    ASSERT_TRUE(outcome.failure.has_value());
    const TValidationFailure& failure = *outcome.failure;
    EXPECT_EQ(failure.test, expected.test);
    EXPECT_EQ(failure.pattern, expected.pattern);
    EXPECT_EQ(failure.text, expected.text);
    EXPECT_EQ(failure.offset, expected.offset);
    EXPECT_EQ(failure.expected, expected.expected);
    EXPECT_EQ(failure.returned, expected.returned);
    EXPECT_TRUE(failure.reason.starts_with(expected.reasonStart)) << failure.reason;
  }
}

// A run leaves the calling thread's candidate and random state alone.
TEST(ValidationEngine, TheCallersCandidateAndRandomStateStay) {
  PosExFunction = CandidateEntry(5).function;
  ValidationRandom.Restore(99);
  ValidateCandidateFrom(Broken("CaseInsensitive"), 1);
  EXPECT_EQ(PosExFunction, CandidateEntry(5).function);
  EXPECT_EQ(ValidationRandom.State(), 99u);
}

}  // namespace
}  // namespace quarvel
