/*
 * Drives the benchmark with prepared counter readings, so that scores, report lines and error
 * paths can be checked to the digit. The fixture swaps a table of four pairs and a known candidate
 * into the program's globals; a test then queues run lengths, starts a benchmark and reads the
 * report, the edit boxes or the tick array. Readings are used up in order, so the runs of
 * sub-benchmark 1 must be queued before those of sub-benchmark 2. Later tests call the measuring
 * functions directly, check quantiles over several timings and use the full table once.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <vector>

#include "candidates/CandidateTable.h"
#include "candidates/PosExRTLUnit.h"
#include "harness/BenchmarkData.h"
#include "harness/BenchmarkMeasurement.h"
#include "harness/BenchmarkRunner.h"
#include "harness/HarnessFixture.h"
#include "harness/HarnessGlobals.h"
#include "harness/PrecisionBenchmark.h"

namespace quarvel {
namespace {

using testing::Columns;
using testing::ReplayEnvironment;

// A candidate that faults on a text starting with 'f' and answers 0 elsewhere.
int32_t FaultOnMarkedText(CountedString, CountedString S, int32_t) {
  // The ud2 instruction raises SIGILL, signal 4. In the fixture's table only "fyy" starts with f,
  // so sub-benchmark 1 passes and the fault comes in sub-benchmark 2.
  if (S != nullptr && S[0] == 'f') __asm__ volatile("ud2");
  return 0;
}

// A benchmark table of four pairs: entries 0 and 1 for sub-benchmark 1,
// 2 and 3 for sub-benchmark 2. Restores the program's table afterwards.
struct BenchmarkEngineTest : ::testing::Test, testing::HarnessFixture {
  // Member initialisers run before the constructor body, so these three copies hold the state from
  // before the body replaces it.
  std::vector<SharedString> savedSubStrs = SubStrArray;
  std::vector<SharedString> savedStrings = StringArray;
  TPosExFunction savedFunction = PosExFunction;

  BenchmarkEngineTest() {
    SubStrArray = {SharedString("a"), SharedString("bc"), SharedString("x"), SharedString("needle")};
    StringArray = {SharedString("abc"), SharedString("abcbc"), SharedString("fyy"),
                   SharedString("haystack needle")};
    form.Frequency = environment.frequency;
    form.NoOfTicksArray.assign(TMainForm::NOOFRERUNS, 0);
    // One pass per run keeps the tests quick; replayed scores depend on the queued ticks, not on
    // the work done.
    form.SetBenchmarkPassesForTesting({1, 1});
    PosExFunction = PosEx_RTLFixed;
  }
  ~BenchmarkEngineTest() override {
    SubStrArray = savedSubStrs;
    StringArray = savedStrings;
    PosExFunction = savedFunction;
  }
};

// Each list holds the ticks of three runs, and the last three strings before the reason are the
// expected report columns.
struct TimingCase {
  int64_t frequency;
  std::vector<int64_t> sub1Runs;
  std::vector<int64_t> sub2Runs;
  const char* sub1;
  const char* sub2;
  const char* total;
  const char* why;
};

// A score is the fewest ticks divided by the frequency, times 880 for sub-benchmark 1 or 760 for
// sub-benchmark 2, rounded with ties to even. At 1024 ticks a second, 32 ticks give 880 / 32 =
// 27.5, shown as 28, and 64 give 47.5, shown as 48. The total adds the rounded scores: 82 + 142 =
// 224, although 82.5 + 142.5 would be 225.
const TimingCase TIMING_CASES[] = {
    {1'000'000'000, {1'000'000'000, 1'000'000'000, 1'000'000'000}, {1'000'000'000, 1'000'000'000, 1'000'000'000},
     "880", "760", "1640", "a fastest run of one second scores the scale"},
    {1'000'000'000, {250'000'000, 250'000'000, 250'000'000}, {250'000'000, 250'000'000, 250'000'000},
     "220", "190", "410", "a quarter of a second"},
    {1'000'000'000, {3'000'000'000, 250'000'000, 2'000'000'000}, {900'000'000, 950'000'000, 250'000'000},
     "220", "190", "410", "the minimum of three runs counts, wherever it is"},
    {1'000'000'000, {0, 0, 0}, {0, 0, 0}, "0", "0", "0", "a difference of zero is accepted"},
    {1024, {32, 32, 32}, {64, 64, 64}, "28", "48", "76", "27.5 and 47.5 round to the even neighbour above"},
    {1024, {96, 96, 96}, {192, 192, 192}, "82", "142", "224", "82.5 and 142.5 round to the even neighbour below"},
    {3'579'545, {3'579'545, 3'579'545, 3'579'545}, {3'579'545, 3'579'545, 3'579'545},
     "880", "760", "1640", "any counter frequency"},
    {1'000'000'000, {5'000'000'000, 6'000'000'000, 5'000'000'000}, {5'000'000'000, 5'000'000'000, 7'000'000'000},
     "4400", "3800", "8200", "tick counts beyond 32 bits"},
};

TEST_F(BenchmarkEngineTest, ScoresTheFastestOfThreeReplayedRuns) {
  for (const TimingCase& c : TIMING_CASES) {
    window.report.clear();
    environment.frequency = c.frequency;
    // The fixture gave the form its frequency before this case changed it, so both places have to
    // be set.
    form.Frequency = c.frequency;
    environment.QueueRuns(c.sub1Runs);
    environment.QueueRuns(c.sub2Runs);
    form.BenchmarkPosEX();
    ASSERT_EQ(window.report.size(), 1u) << c.why;
    const std::vector<std::string> columns = Columns(window.report[0]);
    ASSERT_EQ(columns.size(), 5u) << c.why;
    EXPECT_EQ(columns[0], "PosEx_RTLFixed") << c.why;
    EXPECT_EQ(columns[2], c.sub1) << c.why;
    EXPECT_EQ(columns[3], c.sub2) << c.why;
    EXPECT_EQ(columns[4], c.total) << c.why;
    // Six runs take twelve readings; one left over would shift the start and end readings of the
    // next case.
    EXPECT_TRUE(environment.counterReadings.empty()) << c.why << ": two readings per run";
  }
}

TEST_F(BenchmarkEngineTest, EachSubBenchmarkKeepsItsRunsInTheTickArray) {
  environment.QueueRuns({5, 7, 6});
  EXPECT_EQ(form.SubBenchmark1(), 0.0);
  EXPECT_EQ(form.NoOfTicksArray, (std::vector<int64_t>{5, 7, 6}));
  environment.QueueRuns({9, 8, 10});
  form.SubBenchmark2();
  EXPECT_EQ(form.NoOfTicksArray, (std::vector<int64_t>{9, 8, 10})) << "each sub-benchmark overwrites all entries";
}

struct CounterErrorCase {
  std::vector<int64_t> readings;
  const char* message;
  const char* why;
};

// These are raw counter readings, not run lengths. In the second case 0 and 10 make a complete
// run, 20 starts the next and its end reading fails. In the third the distance is 99 - 100 = -1.
const CounterErrorCase COUNTER_ERROR_CASES[] = {
    {{ReplayEnvironment::FAILED_READING}, "QueryPerformanceCounter failed", "the start reading fails"},
    {{0, 10, 20, ReplayEnvironment::FAILED_READING}, "QueryPerformanceCounter failed", "an end reading fails"},
    {{100, 99}, "Tick counter wrapped around", "the end reading lies before the start"},
};

TEST_F(BenchmarkEngineTest, CounterErrorsRaiseTheirMessages) {
  for (const CounterErrorCase& c : COUNTER_ERROR_CASES) {
    environment.counterReadings.assign(c.readings.begin(), c.readings.end());
    try {
      form.SubBenchmark1();
      // Reached only when nothing was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << c.why << ": no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message) << c.why;
    }
  }
}

TEST_F(BenchmarkEngineTest, ReadingsAcrossTheEndOfTheCounterRangeGiveTheirDistance) {
  // The first run goes 4 steps up to INT64_MAX, 1 over to INT64_MIN and 5 more, 10 in all. The
  // sign of the wrapped distance decides, not which reading is larger, so this run counts while
  // 100 followed by 99 is an error.
  environment.counterReadings = {INT64_MAX - 4, INT64_MIN + 5, 0, 10, 0, 10};
  form.SubBenchmark1();
  EXPECT_EQ(form.NoOfTicksArray, (std::vector<int64_t>{10, 10, 10}));
}

TEST_F(BenchmarkEngineTest, AnyErrorGivesTheNineNineNineNineLineAndIsConsumed) {
  for (const CounterErrorCase& c : COUNTER_ERROR_CASES) {
    window.report.clear();
    environment.counterReadings.assign(c.readings.begin(), c.readings.end());
    form.BenchmarkPosEX();
    ASSERT_EQ(window.report.size(), 1u) << c.why;
    const std::vector<std::string> columns = Columns(window.report[0]);
    // The last hex digit of the address is its remainder modulo 16, the same digit the report's
    // second column shows.
    const std::string digit(1, form.CurrentFunctionAddressText().back());
    EXPECT_EQ(columns, (std::vector<std::string>{"PosEx_RTLFixed", digit, "9999", "9999", "9999"}))
        << c.why;
    environment.counterReadings.clear();
  }
  EXPECT_TRUE(window.messageBoxes.empty());
}

TEST_F(BenchmarkEngineTest, AFaultingCandidateGivesNineNineNineNineAndTheNextBenchmarkRuns) {
  PosExFunction = FaultOnMarkedText;
  // Three runs are enough, because sub-benchmark 2 faults before it can finish one.
  environment.QueueRuns({1, 1, 1});
  form.BenchmarkPosEX();
  ASSERT_EQ(window.report.size(), 1u);
  EXPECT_EQ(Columns(window.report[0])[4], "9999");
  EXPECT_EQ(Columns(window.report[0])[2], "9999") << "sub-benchmark 1 passed; the line still fails whole";

  PosExFunction = PosEx_RTLFixed;
  // Readings left from the broken benchmark would be taken as the first ones of the next and spoil
  // its scores.
  environment.counterReadings.clear();
  environment.QueueRuns({1'000'000'000, 1'000'000'000, 1'000'000'000, 1'000'000'000, 1'000'000'000, 1'000'000'000});
  form.BenchmarkPosEX();
  ASSERT_EQ(window.report.size(), 2u);
  EXPECT_EQ(Columns(window.report[1])[4], "1640");
}

TEST_F(BenchmarkEngineTest, ShowsTheAddressAndTheLastResultSlot) {
  environment.QueueRuns({1, 1, 1, 1, 1, 1});
  form.BenchmarkPosEX();
  EXPECT_EQ(window.EditText(TEditBox::AddressEdit), form.CurrentFunctionAddressText());
  // The last slot: "needle" in "haystack needle" from offset 11 is not found.
  EXPECT_EQ(window.EditText(TEditBox::ResultEdit), "0");
  std::size_t resultWrites = 0;
  for (TEditBox box : window.editWrites) resultWrites += box == TEditBox::ResultEdit;
  // Sub-benchmark 1 has a slot for each of its four offsets and sub-benchmark 2 for each of its
  // seven.
  EXPECT_EQ(resultWrites, 4u + 7u) << "every slot of both sub-benchmarks is shown in turn";

  // The last pair fills the slots last, so changing its pattern changes what stays in the box. In
  // "haystack needle" the n is byte 10 and the first e byte 11, and a match at the offset itself
  // counts.
  SubStrArray[3] = SharedString("e");
  window.editWrites.clear();
  environment.QueueRuns({1, 1, 1, 1, 1, 1});
  form.BenchmarkPosEX();
  EXPECT_EQ(window.EditText(TEditBox::ResultEdit), "11") << "'e' in \"haystack needle\" from offset 11";
}

TEST_F(BenchmarkEngineTest, AnEmptySecondHalfMakesEmptyPasses) {
  SubStrArray.resize(2);
  StringArray.resize(2);
  environment.QueueRuns({1'000'000'000, 1'000'000'000, 1'000'000'000, 1'000'000'000, 1'000'000'000, 1'000'000'000});
  form.BenchmarkPosEX();
  // The scores come from the replayed ticks, so one second per run still gives 880 + 760, however
  // few pairs are searched.
  EXPECT_EQ(Columns(window.report.at(0))[4], "1640");
}

TEST_F(BenchmarkEngineTest, TheAlignmentDigitIsTheCopysResidue) {
  for (int index = 1; index <= COPIES_PER_GROUP; ++index) {
    window.report.clear();
    window.SetRadioItemIndex(index);
    environment.QueueRuns({1, 1, 1, 1, 1, 1});
    form.BenchmarkPosEX();
    // A remainder below 16 is a single hex digit, which leaves the second byte for the terminator.
    char expected[2];
    std::snprintf(expected, sizeof expected, "%" PRIXPTR,
                  reinterpret_cast<std::uintptr_t>(CandidateEntry(index).function) % 16);
    const std::vector<std::string> columns = Columns(window.report.at(0));
    EXPECT_EQ(columns[0], CandidateEntry(index).name);
    EXPECT_EQ(columns[1], expected) << CandidateEntry(index).name;
  }
}

TEST_F(BenchmarkEngineTest, RealCounterGivesIntegerScoresThatAddUp) {
  form.SetBenchmarkPassesForTesting({2000, 2000});
  form.BenchmarkPosEX();
  const std::vector<std::string> columns = Columns(window.report.at(0));
  ASSERT_EQ(columns.size(), 5u);
  // The sum is exact even with real timings, since the total is made from the scores after
  // rounding.
  EXPECT_EQ(std::stoll(columns[2]) + std::stoll(columns[3]), std::stoll(columns[4]));
  EXPECT_EQ(columns[2].find_first_not_of("0123456789"), std::string::npos);
}

// Records every call's text and offset.
std::vector<std::pair<std::string, int32_t>> recordedCalls;
int32_t RecordCall(CountedString, CountedString S, int32_t Offset) {
  // A null text is recorded as an empty one, because a std::string must not be built from a null
  // pointer.
  recordedCalls.emplace_back(S == nullptr ? "" : S, Offset);
  return 0;
}

TEST_F(BenchmarkEngineTest, PreciseTimingMakesTheCallsOfOneRunOfEachWorkload) {
  recordedCalls.clear();
  // The pass counts differ so that swapping them would show: 1 * 2 * 4 = 8 calls for the first
  // workload and 2 * 2 * 7 = 28 for the second.
  const TPrecisionTiming timing = TimeWorkloadsOnce(RecordCall, {1, 2});
  EXPECT_FALSE(timing.failed);
  using TCall = std::pair<std::string, int32_t>;
  std::vector<TCall> expected;
  for (const char* text : {"abc", "abcbc"})
    for (int32_t offset : {1, 2, 3, 4}) expected.emplace_back(text, offset);
  // Passes are the outer loop, then pairs, then offsets; the comparison holds the timed code to
  // this order.
  for (int pass = 0; pass < 2; ++pass)
    for (const char* text : {"fyy", "haystack needle"})
      for (int32_t offset : {1, 2, 3, 4, 5, 7, 11}) expected.emplace_back(text, offset);
  EXPECT_EQ(recordedCalls, expected);
  EXPECT_EQ(PosExFunction, PosEx_RTLFixed) << "the current candidate is given back";
}

TEST_F(BenchmarkEngineTest, PreciseTimingGivesNanosecondsPerCallOrTheFault) {
  const TPrecisionTiming timing = TimeWorkloadsOnce(PosEx_RTLFixed, {2000, 2000});
  ASSERT_FALSE(timing.failed) << timing.failure;
  // The call counts in the weights are passes times pairs times offsets: 2000 * 2 * 4 and 2000 * 2
  // * 7.
  for (const TPerCallTimes& times : {timing.wall, timing.thread}) {
    EXPECT_GT(times.sub1, 0);
    EXPECT_GT(times.sub2, 0);
    // The total weighs both workloads by their calls: 16000 and 28000.
    EXPECT_NEAR(times.total, (times.sub1 * 16000 + times.sub2 * 28000) / 44000, times.total * 1e-9);
  }

  const TPrecisionTiming faulted = TimeWorkloadsOnce(FaultOnMarkedText, {1, 1});
  EXPECT_TRUE(faulted.failed);
  EXPECT_EQ(faulted.failure, "fault: signal 4");
  EXPECT_EQ(PosExFunction, PosEx_RTLFixed);
}

TEST(QuantileTimingTest, EachFigureTakesItsOwnQuantileBetweenTheNearestRanks) {
  // Five timings: the thread total runs 1..5, the wall sub1 5..1 (each
  // figure is sorted on its own), every other figure 10 times the thread total.
  std::vector<TPrecisionTiming> timings;
  // Small whole numbers are exact in a double, so the loop takes exactly five steps.
  for (double n = 1; n <= 5; ++n) {
    TPrecisionTiming timing;
    timing.thread = {10 * n, 10 * n, n};
    timing.wall = {6 - n, 10 * n, 10 * n};
    timings.push_back(timing);
  }
  // The rank is the quantile times one less than the number of timings, and values between two
  // ranks are interpolated: 0.1 * 4 = 0.4 gives 1 + 0.4 = 1.4, and 0.9 * 4 = 3.6 gives 4.6.
  const struct {
    double quantile, expected;
  } cases[] = {{0, 1}, {0.1, 1.4}, {0.5, 3}, {0.9, 4.6}, {1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantile);
    const TPrecisionTiming result = QuantileTiming(timings, c.quantile);
    EXPECT_DOUBLE_EQ(result.thread.total, c.expected);
    EXPECT_DOUBLE_EQ(result.wall.sub1, c.expected) << "sorted apart from the other figures";
    EXPECT_DOUBLE_EQ(result.thread.sub1, 10 * c.expected);
  }
  EXPECT_DOUBLE_EQ(QuantileTiming(std::span(timings).first(4), 0.5).thread.total, 2.5) << "even: the middle two";
  EXPECT_THROW(QuantileTiming({}, 0.5), std::invalid_argument);
  EXPECT_THROW(QuantileTiming(timings, 1.5), std::invalid_argument);
}

TEST_F(BenchmarkEngineTest, SlicesStopAtTheFirstThatFaults) {
  const TSliceTimings slices = TimeWorkloadSlices(PosEx_RTLFixed, {20, 20}, 4);
  ASSERT_EQ(slices.size(), 4u);
  for (const TPrecisionTiming& slice : slices) EXPECT_FALSE(slice.failed) << slice.failure;

  // Faults in the first slice, on the second workload's texts.
  const TSliceTimings faulted = TimeWorkloadSlices(FaultOnMarkedText, {1, 1}, 4);
  // The failed slice stays in the list as its last element, so a caller can read the reason from
  // there.
  ASSERT_EQ(faulted.size(), 1u) << "no slice after the one that faulted";
  EXPECT_EQ(faulted.back().failure, "fault: signal 4");
  // A fault in a slice is passed on as the result in place of a quantile.
  EXPECT_EQ(TimeWorkloadsLowQuantile(FaultOnMarkedText, {1, 1}, 4).failure, "fault: signal 4");
}

}  // namespace
}  // namespace quarvel

namespace quarvel {
namespace {

// Leaves out the four-pair table, so this test works on the program's own 86 pairs.
struct BenchmarkTableTest : ::testing::Test, testing::HarnessFixture {};

TEST_F(BenchmarkTableTest, TheResultBoxEndsWithTheResultAtOffset11OfEntry85) {
  form.OnCreate();
  form.SetBenchmarkPassesForTesting({1, 1});
  ASSERT_EQ(StringArray.size(), 86u);
  window.ClickButton(TButton::BenchmarkButton);
  // Entry 85 is the last pair and 11 the last offset of sub-benchmark 2, so its result is the one
  // left in the box.
  EXPECT_EQ(window.EditText(TEditBox::ResultEdit), "77");
}

}  // namespace
}  // namespace quarvel

namespace quarvel {
namespace {

// Traps whatever the arguments, so already the first call of sub-benchmark 1 faults.
int32_t AlwaysTraps(CountedString, CountedString, int32_t) { __asm__ volatile("ud2"); return 0; }

TEST_F(BenchmarkEngineTest, AMeasurementGivesEachRunsTicksAndTheLastResultsAsNumbers) {
  environment.QueueRuns({5, 7, 6});
  // The counter source and a frequency of 1 are handed in, so the form's own frequency plays no
  // part.
  const TSubBenchmarkMeasurement first = MeasureSubBenchmark(TSubBenchmark::First, 1, {environment, 1});
  // The results checked next come from "bc" alone, the last pair of the half: it occurs at 2 and
  // 4, so offsets 1 and 2 give 2, and 3 and 4 give 4.
  EXPECT_EQ(first.ticks, (std::vector<int64_t>{5, 7, 6}));
  // "bc" in "abcbc" from offsets 1 to 4.
  EXPECT_EQ(first.results, (std::vector<uint32_t>{2, 2, 4, 4}));
  EXPECT_EQ(first.score, 5 * SUBBENCH1SCALE) << "the fastest run, at one tick a second";
  EXPECT_TRUE(window.report.empty()) << "measuring shows nothing";
}

TEST_F(BenchmarkEngineTest, AFailedMeasurementKeepsItsReasonAndTheRunnerWritesTheFailureLine) {
  const TBenchmarkMeasurement faulted = MeasureBenchmark(AlwaysTraps, {1, 1});
  EXPECT_TRUE(faulted.Failed());
  // This path adds the signal's name; the precise timing above reports the same fault without it.
  EXPECT_EQ(faulted.failureReason, "fault: signal 4 (SIGILL)");
  EXPECT_EQ(PosExFunction, PosEx_RTLFixed) << "the current candidate is given back";

  const TBenchmarkScores scores = BenchmarkCandidate({"Traps", AlwaysTraps});
  EXPECT_TRUE(scores.failed);
  EXPECT_EQ(scores.failureReason, "fault: signal 4 (SIGILL)");
  EXPECT_EQ(scores.reportLine, std::string("Traps\t") + AlignmentDigit(AlwaysTraps) + "\t9999\t9999\t9999");

  const TBenchmarkMeasurement passed = MeasureBenchmark(PosEx_RTLFixed, {1, 1});
  // Has to end the test on failure, because the scores are dereferenced next.
  ASSERT_FALSE(passed.Failed()) << passed.failureReason;
  EXPECT_EQ(passed.scores->Total, passed.scores->SubBench1 + passed.scores->SubBench2);
  EXPECT_EQ(passed.sub1.ticks.size(), NOOFRERUNS);
  EXPECT_EQ(passed.sub2.results.size(), 7u) << "one result per offset of sub-benchmark 2";
}

}  // namespace
}  // namespace quarvel
