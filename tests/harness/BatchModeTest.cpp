/*
 * Runs the program's batch mode from its command line to its end, against a window that records
 * what is done to it. Arguments go into the environment, OnCreate posts a message, and
 * ProcessMessages delivers it to the form, which deletes files, clicks a run-all button and closes
 * the window as the switches ask. Tests therefore set the arguments before OnCreate and put files
 * in place between OnCreate and ProcessMessages. What they compare is the order of the window
 * calls, the bytes left in the files, the message boxes and the exit code.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "harness/BatchSwitches.h"
#include "harness/HarnessFixture.h"
#include "support/TemporaryFolder.h"

namespace quarvel {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::WriteBytes;

struct SwitchCase {
  std::vector<std::string> arguments;
  // The three values in a row mean delete, benchmark all and validate all, in this order.
  TBatchSwitches expected;
  const char* why;
};

// The row of near misses puts six of them on one command line, so a single one taken for a switch
// fails it.
const SwitchCase SWITCH_CASES[] = {
    {{"/v", "-C"}, {true, false, true}, "delete, then validate"},
    {{"-b", "-v"}, {false, true, true}, "both run switches"},
    {{"-x"}, {false, false, false}, "an unknown switch"},
    {{"/c"}, {true, false, false}, "delete only"},
    {{"-B", "/V", "/C"}, {true, true, true}, "upper case, either leading character"},
    {{"b", "--b", "-bv", "-b ", "\\b", "/"}, {false, false, false}, "only a whole argument of two characters counts"},
    {{}, {false, false, false}, "no arguments"},
};

TEST(BatchSwitches, ReadsTheSwitchesOfEachCommandLine) {
  for (const SwitchCase& c : SWITCH_CASES) {
    const TBatchSwitches switches = ParseBatchSwitches(c.arguments);
    EXPECT_EQ(switches.DeleteFiles, c.expected.DeleteFiles) << c.why;
    EXPECT_EQ(switches.BenchmarkAll, c.expected.BenchmarkAll) << c.why;
    EXPECT_EQ(switches.ValidateAll, c.expected.ValidateAll) << c.why;
  }
}

// A window with the reference candidate only, so a run-all action stays
// short; it logs what batch mode does to it.
struct BatchWindow : testing::RecordingWindow {
  std::vector<std::string> log;
  BatchWindow() : RecordingWindow({"PosEx_RTLFixed"}) {}
  // Logs before handing on, as the other overrides do. A call made from inside another thus stands
  // after it: the outer ProcessMessages comes first in the log, ahead of all that the delivered
  // message sets off.
  void Show() override {
    log.push_back("Show");
    RecordingWindow::Show();
  }
  void SetEnabled(bool value) override {
    log.push_back(value ? "Enable" : "Disable");
    RecordingWindow::SetEnabled(value);
  }
  void ProcessMessages() override {
    log.push_back("ProcessMessages");
    RecordingWindow::ProcessMessages();
  }
  void ClickButton(TButton button) override {
    // A click on a button other than the two run-all ones is logged as well, so that it breaks the
    // comparison with the expected log.
    log.push_back(button == TButton::RunAllBenchmarksButton ? "Benchmark All"
                  : button == TButton::ValidateAllButton    ? "Validate All"
                                                            : "another button");
    RecordingWindow::ClickButton(button);
  }
  void Close() override {
    log.push_back("Close");
    RecordingWindow::Close();
  }
};

// Members are built in this order and destroyed in reverse, so the folder, window and environment
// are there before the form and outlive it.
struct BatchModeTest : ::testing::Test {
  testing::TemporaryFolder folder;
  BatchWindow window;
  testing::ReplayEnvironment environment;
  TMainForm form{window, environment};

  BatchModeTest() {
    window.onRadioIndexChanged = [this] { form.OnRadioIndexChanged(); };
    window.onButtonClick = [this](TButton button) { form.OnButtonClick(button); };
    // Without this handler the message posted at start-up would not reach the form, and batch mode
    // would not begin.
    window.onMessage = [this](int message) { form.OnMessage(message); };
  }

  // Start-up with the arguments, with both cumulative files present; then
  // the message loop delivers what start-up posted.
  void StartWith(const std::vector<std::string>& arguments) {
    // Must come before OnCreate, which reads the arguments. The files are written after it, and
    // are still deleted under -c, since the deletion waits for the message.
    environment.arguments = arguments;
    form.OnCreate();
    form.SetBenchmarkPassesForTesting({1, 1});
    WriteBytes(form.FValidationFileName, "old validation\r\n");
    WriteBytes(form.FBenchmarkFileName, "old benchmark\r\n");
    // A bystander: -c must leave this file alone.
    WriteBytes(form.FResultsFileName, "old results\r\n");
    window.ProcessMessages();
  }
};

struct BatchCase {
  std::vector<std::string> arguments;
  std::vector<std::string> log;
  // Looked at only when Validate All did not run; after a run the file's contents are checked
  // instead. The same goes for the next field and Benchmark All.
  bool validationFileKept;
  bool benchmarkFileKept;
  const char* why;
};

// The first ProcessMessages in each log is the test's own call; the second, between Disable and
// Enable, is made by the form. With -b and -v both given, Benchmark All wins and Validate All is
// not clicked.
const BatchCase BATCH_CASES[] = {
    {{"/v", "-C"}, {"ProcessMessages", "Show", "Disable", "ProcessMessages", "Enable", "Validate All", "Close"},
     false, false, "both files deleted, then Validate All writes its file anew and the program ends"},
    {{"-b", "-v"}, {"ProcessMessages", "Show", "Disable", "ProcessMessages", "Enable", "Benchmark All", "Close"},
     true, true, "only Benchmark All runs"},
    {{"-x"}, {"ProcessMessages"}, true, true, "the message is posted and ignored; the window stays open"},
    {{"/c"}, {"ProcessMessages"}, false, false, "both files deleted; the window stays open"},
};

TEST_F(BatchModeTest, RunsEachCommandLine) {
  for (const BatchCase& c : BATCH_CASES) {
    // A fresh folder for each row, so that files of the row before cannot pass for files that were
    // kept. The form and window are shared, hence the clearing below.
    testing::TemporaryFolder caseFolder;
    window.log.clear();
    window.closed = false;
    window.report.clear();
    StartWith(c.arguments);
    EXPECT_EQ(window.log, c.log) << c.why;
    const bool validationRan = std::find(c.log.begin(), c.log.end(), "Validate All") != c.log.end();
    const bool benchmarkRan = std::find(c.log.begin(), c.log.end(), "Benchmark All") != c.log.end();
    if (!validationRan) {
      EXPECT_EQ(Exists(form.FValidationFileName), c.validationFileKept) << c.why;
    }
    if (!benchmarkRan) {
      EXPECT_EQ(Exists(form.FBenchmarkFileName), c.benchmarkFileKept) << c.why;
    }
    if (validationRan) {
      const std::string file = ReadBytes(form.FValidationFileName);
      // A block starts with "[". At position 0 it shows a new file; behind the old text, as
      // checked for the benchmark below, an appended one.
      EXPECT_EQ(file.rfind("[", 0), 0u) << c.why << ": the old file was deleted first";
      EXPECT_EQ(file.find("old validation"), std::string::npos) << c.why;
    }
    if (benchmarkRan) {
      const std::string file = ReadBytes(form.FBenchmarkFileName);
      EXPECT_EQ(file.rfind("old benchmark\r\n[", 0), 0u) << c.why << ": a block appended to the old file";
    }
    EXPECT_EQ(ReadBytes(form.FResultsFileName), "old results\r\n") << c.why << ": never touched";
    EXPECT_TRUE(window.messageBoxes.empty()) << c.why;
    EXPECT_FALSE(form.BatchRunActive());
  }
}

TEST_F(BatchModeTest, AFailingRunAllIsShownAndTheProgramGoesOn) {
  environment.arguments = {"-b"};
  form.OnCreate();
  form.SetBenchmarkPassesForTesting({1, 1});
  // Plants a result line whose last field is a word where the run expects a number, which makes
  // the run-all action fail midway.
  window.report = {"PosEx_RTLFixed\t0\tPassed"};
  window.ProcessMessages();
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "'Passed' is not a valid floating point value");
  EXPECT_FALSE(window.closed) << "the window stays open";
  EXPECT_FALSE(form.BatchRunActive());
}

TEST_F(BatchModeTest, AFailingRunAllWithoutADisplayIsReportedAndEndsWithExitCode1) {
  environment.arguments = {"-b"};
  // The one difference from the test before: with nobody to see the window, the same error must
  // close it and set the exit code.
  window.hasDisplay = false;
  form.OnCreate();
  form.SetBenchmarkPassesForTesting({1, 1});
  window.report = {"PosEx_RTLFixed\t0\tPassed"};
  window.ProcessMessages();
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "'Passed' is not a valid floating point value");
  EXPECT_EQ(window.messageBoxes[0].caption, "Quarvel");
  EXPECT_TRUE(window.closed);
  EXPECT_EQ(form.ExitCode(), 1);
}

struct UnusableFileCase {
  std::vector<std::string> arguments;
  // Returns void, as the ASSERT macros require. A failed ASSERT in it leaves this function only,
  // not the test.
  std::function<void(const std::string&)> make;  // puts something under the file's name
  const char* failure;                           // "Cannot open file" or "Cannot create file"
  const char* reason;
};

// A file the run could not extend fails the run before any candidate runs,
// with or without a display; without one the program then ends.
TEST_F(BatchModeTest, AFileTheRunCannotExtendFailsItBeforeItStarts) {
  // The first three rows also ask for deletion, yet the one message is about opening: -c leaves a
  // directory, a pipe or a symbolic link in place, and the run then refuses it.
  const UnusableFileCase cases[] = {
      {{"-C", "-V"}, [](const std::string& name) { ASSERT_EQ(mkdir(name.c_str(), 0755), 0); }, "Cannot open file",
       "Is a directory"},
      {{"-c", "-v"}, [](const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); }, "Cannot open file",
       "Is a named pipe"},
      {{"-c", "-v"}, [](const std::string& name) { ASSERT_EQ(symlink("/dev/null", name.c_str()), 0); },
       "Cannot open file", "Is a symbolic link to a character device"},
      {{"-v"}, [](const std::string& name) { ASSERT_EQ(symlink("missing", name.c_str()), 0); }, "Cannot open file",
       "Is a symbolic link to a missing file"},
      {{"-v"},
       [](const std::string& name) {
         WriteBytes(name, "old\r\n");
         // The second name raises the file's link count to 2, the number in the expected reason.
         ASSERT_EQ(link(name.c_str(), "copy.txt"), 0);
       },
       "Cannot create file", "Has 2 hard links, which a replacement would split into different files"},
  };
  for (const bool display : {false, true}) {
    for (const UnusableFileCase& c : cases) {
      testing::TemporaryFolder caseFolder;
      BatchWindow caseWindow;
      caseWindow.hasDisplay = display;
      testing::ReplayEnvironment caseEnvironment;
      caseEnvironment.arguments = c.arguments;
      // A new form, window and environment for each case, because the closed flag and the exit
      // code would otherwise carry over.
      TMainForm caseForm{caseWindow, caseEnvironment};
      caseWindow.onButtonClick = [&](TButton button) { caseForm.OnButtonClick(button); };
      caseWindow.onMessage = [&](int message) { caseForm.OnMessage(message); };
      caseForm.OnCreate();
      // Done after OnCreate and before the message is delivered, so the obstacle is there when the
      // run starts.
      c.make(caseForm.FValidationFileName);
      caseWindow.ProcessMessages();
      SCOPED_TRACE(std::string(c.reason) + (display ? " with a display" : " without a display"));
      ASSERT_EQ(caseWindow.messageBoxes.size(), 1u);
      EXPECT_EQ(caseWindow.messageBoxes[0].text,
                std::string(c.failure) + " \"" + caseForm.FValidationFileName + "\". " + c.reason);
      // The refusal comes before the click, so neither the log nor the report shows a run.
      EXPECT_EQ(std::count(caseWindow.log.begin(), caseWindow.log.end(), "Validate All"), 0);
      EXPECT_TRUE(caseWindow.report.empty());
      EXPECT_EQ(caseWindow.closed, !display);
      EXPECT_EQ(caseForm.ExitCode(), display ? 0 : 1);
    }
  }
}

TEST_F(BatchModeTest, AFileThatCannotBeDeletedIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  // The round with a display comes first: both rounds share one form, and its exit code must still
  // be 0 there before the second round sets it to 1.
  for (const bool display : {true, false}) {
    testing::TemporaryFolder caseFolder;
    window.messageBoxes.clear();
    window.closed = false;
    window.hasDisplay = display;
    environment.arguments = {"-c", "-v"};
    form.OnCreate();
    WriteBytes(form.FValidationFileName, "old validation\r\n");
    // Deleting a file needs write permission on its folder, not on the file. The permission is
    // given back before the first ASSERT, so that leaving the test early does not leave a folder
    // that cannot be emptied.
    chmod(".", 0555);
    window.ProcessMessages();
    chmod(".", 0755);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Cannot delete file \"" + form.FValidationFileName + "\". Permission denied");
    // Unchanged bytes show two things: the file was not deleted, and Validate All did not go on to
    // append to it.
    EXPECT_EQ(ReadBytes(form.FValidationFileName), "old validation\r\n");
    EXPECT_EQ(window.closed, !display);
    EXPECT_EQ(form.ExitCode(), display ? 0 : 1);
  }
}

TEST_F(BatchModeTest, TheRunAllActionRunsMarkedAsBatch) {
  environment.arguments = {"-b"};
  form.OnCreate();
  form.SetBenchmarkPassesForTesting({1, 1});
  bool markedDuringRun = false;
  // Replaces the fixture's handler to sample the flag at the moment of the click, the only point
  // where the test can look inside the run, and then passes the click on.
  window.onButtonClick = [&](TButton button) {
    markedDuringRun = form.BatchRunActive();
    form.OnButtonClick(button);
  };
  window.ProcessMessages();
  EXPECT_TRUE(markedDuringRun);
  EXPECT_FALSE(form.BatchRunActive());
}

}  // namespace
}  // namespace quarvel
