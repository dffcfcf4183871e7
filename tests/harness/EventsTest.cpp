/*
 * Drives the form through its event entry points and checks what reaches the recording window.
 * Clicks, selection changes and posted messages travel from the window through the fixture's
 * callbacks to the form, whose RunHandler turns an escaping exception into one message box.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "harness/HarnessFixture.h"

namespace quarvel {
namespace {

// OnCreate has to run before any event is sent; the low pass counts keep the benchmark click
// short.
struct EventsTest : ::testing::Test, testing::HarnessFixture {
  EventsTest() {
    form.OnCreate();
    form.SetBenchmarkPassesForTesting({1, 1});
  }
};

TEST_F(EventsTest, ButtonsRunTheirHandlers) {
  window.ClickButton(TButton::BenchmarkButton);
  EXPECT_EQ(window.report.size(), 1u) << "Benchmark";
  window.ClickButton(TButton::PrintSpeedButton);
  EXPECT_EQ(window.printJobs.size(), 1u) << "Print Results";
  // An empty answer stands for a cancelled dialog, so the request is recorded but no file is
  // written.
  window.saveDialogAnswer.reset();
  window.ClickButton(TButton::SaveAsSpeedButton);
  EXPECT_EQ(window.saveDialogRequests.size(), 1u) << "Save Results";
  window.ClickButton(TButton::ClearButton);
  EXPECT_TRUE(window.report.empty()) << "Clear";
  EXPECT_FALSE(window.closed);
  window.ClickButton(TButton::CloseBitBtn);
  EXPECT_TRUE(window.closed) << "Close";
  EXPECT_TRUE(window.messageBoxes.empty());
}

TEST_F(EventsTest, AnEscapingErrorIsShownOnceAndTheEventReturns) {
  form.RunHandler([] { throw std::runtime_error("Tick counter wrapped around"); });
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "Tick counter wrapped around");
  EXPECT_EQ(window.messageBoxes[0].caption, "Quarvel");
  // A second handler must still run after the first one failed.
  form.RunHandler([this] { window.ReportAppend("still working"); });
  EXPECT_EQ(window.report, std::vector<std::string>{"still working"});
}

TEST_F(EventsTest, AnInnerHandlersErrorTravelsToTheOuterHandler) {
  bool continuedAfterTheError = false;
  form.RunHandler([&] {
    // If the inner handler showed the error itself, control would come back to the next line and
    // the flag would be set.
    window.SetRadioItemIndex(-1);  // runs the selection handler from inside this one
    continuedAfterTheError = true;
  });
  EXPECT_FALSE(continuedAfterTheError);
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "Invalid function number");
}

TEST_F(EventsTest, AUserSelectionOutsideTheTableIsShown) {
  // The count is one past the last valid index. No outer handler is running here, so the selection
  // handler shows the error itself.
  window.SetRadioItemIndex(window.RadioItemCount());
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "Invalid function number");
}

TEST_F(EventsTest, OnlyThePostProcessingMessageStartsBatchMode) {
  environment.arguments = {"/c"};
  form.FValidationFileName = "quarvel-events-test-never-created.txt";
  form.OnMessage(WM_POSTPROCESSING + 1);
  // The last recorded call must still be the one left by the set-up.
  EXPECT_EQ(environment.calls.back(), "LoadFloatingPointControlWord") << "another message reads no switches";
  form.OnMessage(WM_POSTPROCESSING);
  EXPECT_EQ(environment.calls.back(), "CommandLineArguments");
}

}  // namespace
}  // namespace quarvel
