/*
 * Runs the form's OnCreate against a recording window and a replayed environment and checks the
 * state it leaves, the order of its steps and the point where it stops when the performance
 * counter is missing. Window and environment write into one call log, which makes the order across
 * both visible. The fixture first fills the window with design-time content and clears the
 * selected function, so that each reset by start-up shows. Further tests cover the header lines,
 * the release of the result list and, on the real machine, the system environment with its
 * floating-point control words.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "candidates/PosExRTLUnit.h"
#include "harness/HarnessFixture.h"
#include "harness/HarnessGlobals.h"
#include "platform/FloatingPoint.h"

namespace quarvel {
namespace {

// Logs the window operations start-up makes into the environment's call
// log, so one timeline shows both.
struct StartupTimelineWindow : testing::RecordingWindow {
  // Refers to the environment's vector and does not own it. Being a reference, it can also be
  // appended to from the const method RadioItemIndex.
  std::vector<std::string>& log;
  StartupTimelineWindow(std::vector<std::string> items, std::vector<std::string>& timeline)
      : RecordingWindow(std::move(items)), log(timeline) {}
  // Like the other overrides, logs first and then forwards, so the base class records that the
  // tests read stay filled.
  void SetEditText(TEditBox box, const std::string& text) override {
    log.push_back("SetEditText");
    RecordingWindow::SetEditText(box, text);
  }
  void ReportClear() override {
    log.push_back("ReportClear");
    RecordingWindow::ReportClear();
  }
  void ReportSetTabStops(const std::vector<int>& stops) override {
    log.push_back("ReportSetTabStops");
    RecordingWindow::ReportSetTabStops(stops);
  }
  int RadioItemIndex() const override {
    log.push_back("RadioItemIndex");
    return RecordingWindow::RadioItemIndex();
  }
  void SetCaption(const std::string& text) override {
    log.push_back("SetCaption");
    RecordingWindow::SetCaption(text);
  }
  void PostMessage(int message) override {
    log.push_back("PostMessage");
    RecordingWindow::PostMessage(message);
  }
};

struct StartupTest : ::testing::Test {
  // The order of these members matters: the window binds to environment.calls and the form to
  // both, so the environment has to be constructed first and destroyed last.
  testing::ReplayEnvironment environment;
  StartupTimelineWindow window{testing::CandidateRadioItems(), environment.calls};
  TMainForm form{window, environment};
  // Initialised before the constructor body sets PosExFunction to null, so the destructor can give
  // later tests back the function they would have found.
  TPosExFunction savedFunction = PosExFunction;

  StartupTest() {
    window.caption = "Quarvel for Tarnwick Version 1.6.4";
    window.report = {"BenchmarkResultsRichEdit"};
    for (int box = 0; box < EDIT_BOX_COUNT; ++box) window.editTexts[static_cast<TEditBox>(box)] = "design text";
    // With null as the starting value, finding PosEx_RTLFixed later proves that start-up made the
    // selection.
    PosExFunction = nullptr;
    // Connects window events to the form as in the running program; without these handlers a
    // changed selection or a clicked button would not reach it.
    window.onRadioIndexChanged = [this] { form.OnRadioIndexChanged(); };
    window.onButtonClick = [this](TButton button) { form.OnButtonClick(button); };
  }
  ~StartupTest() override { PosExFunction = savedFunction; }
};

TEST_F(StartupTest, WithoutArgumentsBuildsTheStartState) {
  form.OnCreate();
  EXPECT_TRUE(window.messageBoxes.empty());
  std::vector<TEditBox> inOwnerOrder;
  for (int box = 0; box < EDIT_BOX_COUNT; ++box) {
    inOwnerOrder.push_back(static_cast<TEditBox>(box));
    EXPECT_EQ(window.EditText(static_cast<TEditBox>(box)), "") << "box " << box;
  }
  // Compares the sequence of writes, not just the contents: a box written twice or out of order
  // fails here although its text is empty.
  EXPECT_EQ(window.editWrites, inOwnerOrder) << "every box once, in the order the window owns them";
  EXPECT_TRUE(window.report.empty());
  EXPECT_EQ(window.tabStops, (std::vector<int>{90, 125, 170, 225}));
  EXPECT_EQ(PosExFunction, &PosEx_RTLFixed);
  EXPECT_EQ(form.Frequency, environment.frequency);
  EXPECT_EQ(form.NoOfTicksArray.size(), TMainForm::NOOFRERUNS);
  EXPECT_EQ(window.caption,
            "Quarvel for Tarnwick Version 1.6.4   (GCC12.2.0 with R- Q- O+) (Blended_SSE2 : Intel MMX SSE SSE2 SSE3)");
  EXPECT_EQ(form.FValidationFileName, "PosEx_1.6.4_Validation_Blended_SSE2_Intel_F6_M15.txt");
  EXPECT_EQ(form.FBenchmarkFileName, "PosEx_1.6.4_Benchmark_Blended_SSE2_Intel_F6_M15.txt");
  EXPECT_EQ(form.FResultsFileName, "PosEx_1.6.4_Results_Blended_SSE2_Intel_F6_M15.txt");
  EXPECT_TRUE(form.FResultList.empty());
  EXPECT_TRUE(window.postedMessages.empty()) << "nothing is posted without arguments";
  EXPECT_TRUE(window.statusTexts.empty());
  EXPECT_EQ(environment.loadedControlWords, std::vector<uint16_t>{0x133F});
}

TEST_F(StartupTest, RunsItsStepsInOrder) {
  // Without an argument no message is posted, and PostMessage would not appear in the timeline.
  environment.arguments = {"-x"};
  form.OnCreate();
  std::vector<std::string> timeline = environment.calls;
  // Merges neighbouring duplicates only, so the run of edit box writes becomes one entry, while a
  // step that came back later would still show up a second time.
  timeline.erase(std::unique(timeline.begin(), timeline.end()), timeline.end());
  const std::vector<std::string> expected = {
      "SetEditText",                 // 1. the edit boxes
      "ReportClear",                 // 2. the report area
      "ReportSetTabStops",           // 3. its tab stops
      "RadioItemIndex",              // 5. the selection handler
      "QueryPerformanceFrequency",   // 7. the counter frequency
      "SystemInfoCompiler",          // 9. the caption
      "SystemInfoCompilerSettings",
      "TargetName",
      "SystemInfoCPUDetails",
      "SetCaption",
      "CpuString",                   // 10. the file names, each with its own version
      "GetFormattedVersion",
      "CommandLineArguments",        // 12. batch mode
      "PostMessage",
      "LoadFloatingPointControlWord",  // 13. the control word
  };
  EXPECT_EQ(timeline, expected);
  // Counts in the unmerged log, since the timeline above has folded the three calls, one for each
  // file name, into one.
  EXPECT_EQ(std::count(environment.calls.begin(), environment.calls.end(), "GetFormattedVersion"), 3);
}

TEST_F(StartupTest, AnyArgumentPostsTheBatchMessageOnce) {
  // The content does not matter: an empty string is an argument too, and two arguments still give
  // one message.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"-x"}, {"anything at all"}, {"/v", "-C"}, {""}}) {
    window.postedMessages.clear();
    environment.arguments = arguments;
    form.OnCreate();
    EXPECT_EQ(window.postedMessages, std::deque<int>{WM_POSTPROCESSING}) << arguments.size() << " arguments";
  }
}

TEST_F(StartupTest, AMissingCounterStopsStartUpAfterTheSelection) {
  environment.counterAvailable = false;
  // An argument is given so that the missing batch message is due to the early stop and not to an
  // empty command line.
  environment.arguments = {"/b"};
  form.OnCreate();
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "QueryPerformanceFrequency failed");
  EXPECT_EQ(window.messageBoxes[0].caption, "Quarvel");
  EXPECT_EQ(PosExFunction, &PosEx_RTLFixed) << "the steps before the counter ran";
  EXPECT_TRUE(window.report.empty());
  EXPECT_EQ(window.caption, "Quarvel for Tarnwick Version 1.6.4") << "the design-time caption stays";
  EXPECT_TRUE(form.NoOfTicksArray.empty());
  EXPECT_TRUE(form.FValidationFileName.empty() && form.FBenchmarkFileName.empty() && form.FResultsFileName.empty());
  EXPECT_TRUE(window.postedMessages.empty()) << "no batch mode";
  EXPECT_TRUE(environment.loadedControlWords.empty());
}

// The tick array is still empty after the early stop, yet a benchmark click must add a line. Its
// fifth column, index 4, then holds 9999, the total of a failed benchmark.
TEST_F(StartupTest, AfterAFailedStartABenchmarkGivesItsFailedLine) {
  environment.counterAvailable = false;
  form.OnCreate();
  window.ClickButton(TButton::BenchmarkButton);
  ASSERT_EQ(window.report.size(), 1u);
  EXPECT_EQ(testing::Columns(window.report[0])[4], "9999");
}

TEST_F(StartupTest, TheFileNamesCarryVendorNamesAsTheyAre) {
  // Set before OnCreate, which builds the three names; spaces and parentheses must come through
  // unchanged.
  environment.cpuString = "Blended_SSE_Centaur (VIA)_F6_M9";
  form.OnCreate();
  EXPECT_EQ(form.FValidationFileName, "PosEx_1.6.4_Validation_Blended_SSE_Centaur (VIA)_F6_M9.txt");
  EXPECT_EQ(form.FBenchmarkFileName, "PosEx_1.6.4_Benchmark_Blended_SSE_Centaur (VIA)_F6_M9.txt");
  EXPECT_EQ(form.FResultsFileName, "PosEx_1.6.4_Results_Blended_SSE_Centaur (VIA)_F6_M9.txt");
}

TEST_F(StartupTest, HeaderLinesReadTheClockForDateAndTimeSeparately) {
  // The checks below use the absolute positions 0 and 1, so the log has to start empty.
  environment.calls.clear();
  EXPECT_EQ(form.ValidationHeaderLine1(),
            "[24.12.2007 18:30:05] Running \"quarvel\" validation version 1.6.4 with compiler settings: \"R- Q- O+\".");
  EXPECT_EQ(environment.calls[0], "ShortDateText");
  EXPECT_EQ(environment.calls[1], "LongTimeText");
  EXPECT_EQ(form.BenchmarkHeaderLine1(),
            "[24.12.2007 18:30:05] Running \"quarvel\" benchmark version 1.6.4 with compiler settings: \"R- Q- O+\".");
  EXPECT_EQ(form.HeaderLine2(), "OS: \"" + environment.windows + "\". CPU :\"" + environment.cpu +
                                    " / Intel MMX SSE SSE2 SSE3\".");
}

TEST_F(StartupTest, DestroyReleasesTheResultList) {
  form.OnCreate();
  // Filled by hand because OnCreate leaves the list empty, and releasing an empty list would prove
  // nothing.
  form.FResultList = {"a", "b"};
  form.OnDestroy();
  EXPECT_TRUE(form.FResultList.empty());
}

TEST(SystemEnvironment, LoadsTheControlWordAndKeepsSseMaskedToNearest) {
  // The control word belongs to the running thread, so it is saved and put back before the first
  // expectation. The SSE register is read before that restore to show what the load under test
  // left.
  const uint16_t previous = platform::X87ControlWord();
  SystemEnvironment().LoadFloatingPointControlWord(TMainForm::MCW_EM);
  const uint16_t loaded = platform::X87ControlWord();
  const uint32_t sse = platform::SseControlRegister();
  platform::LoadFloatingPointControlWord(previous);
  constexpr uint16_t DEFINED_BITS = 0x1F3F;  // exception masks, precision, rounding, infinity
  // 0x133F sets the six exception masks (0x3F), extended precision (0x300) and the infinity bit
  // (0x1000); the rounding bits 0xC00 stay clear, which means to nearest. The mask leaves out the
  // bits outside these fields.
  EXPECT_EQ(loaded & DEFINED_BITS, 0x133F);
  EXPECT_EQ(sse & 0x1F80u, 0x1F80u) << "every SSE exception masked";
  EXPECT_EQ(sse & 0x6000u, 0u) << "rounding to nearest";
}

TEST(SystemEnvironment, AnswersFromTheRealMachine) {
  IHarnessEnvironment& environment = SystemEnvironment();
  int64_t frequency = 0, first = 0, second = 0;
  ASSERT_TRUE(environment.QueryPerformanceFrequency(frequency));
  // One tick is a nanosecond.
  EXPECT_EQ(frequency, 1'000'000'000);
  ASSERT_TRUE(environment.QueryPerformanceCounter(first));
  ASSERT_TRUE(environment.QueryPerformanceCounter(second));
  // Equality is allowed because two reads in a row may fall on the same tick.
  EXPECT_LE(first, second);
  EXPECT_EQ(environment.ProgramFileName().find('/'), std::string::npos);
  EXPECT_EQ(environment.ProgramFolder().front(), '/');
  EXPECT_FALSE(environment.ShortDateText().empty());
  EXPECT_FALSE(environment.LongTimeText().empty());
  EXPECT_EQ(environment.SystemInfoCompilerSettings(), "R- Q- O+");
}

}  // namespace
}  // namespace quarvel
