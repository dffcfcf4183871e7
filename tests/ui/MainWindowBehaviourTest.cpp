// The window driven as a user drives it: start-up state, selecting an item,
// the buttons of one candidate, the error message box, clearing, closing
// while a handler runs, and the posted private message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>

#include "ModalAnswerer.h"
#include "WindowFixture.h"
#include "candidates/CandidateTable.h"
#include "harness/HarnessGlobals.h"
#include "harness/TextFormat.h"
#include "harness/TextLines.h"
#include "support/BenchTestReport.h"

namespace quarvel::testing {
namespace {

// Object names of the window's line edits, used both to look up a box through EditText and to
// label a failing check. The tests loop over them wherever start-up or a click has to leave the
// boxes empty.
const char* const EDIT_NAMES[] = {
    "AddressEdit",           "ResultEdit",           "SpreadBench1Edit",
    "SpreadBench2Edit",      "FunctionNameEdit",     "MaxSpreadBenchPercentageEdit",
    "AlignSpreadBench1Edit", "AlignSpreadBench2Edit", "AlignMaxSpreadBenchPercentageEdit",
    "AlignFunctionName1Edit", "AlignFunctionName2Edit",
};

// Finds nothing anywhere: every validation test fails on it.
int32_t FindsNothing(CountedString, CountedString, int32_t) { return 0; }

// Reads the widget itself, not the window's own list of lines, so a test can compare what the user
// sees with what ReportLine returns.
std::string ReportText(const QPlainTextEdit& report) { return report.toPlainText().toStdString(); }

class MainWindowBehaviourTest : public WindowTest {};

// What the process writes to standard error while the object lives.
class CapturedStandardError {
 public:
  // Redirects at descriptor level, so output written through stdio, std::cerr or the bare
  // descriptor lands in the temporary file alike. dup keeps the real target in saved_ before dup2
  // replaces it, and the flush sends text still buffered to that old target, not into the capture.
  CapturedStandardError() : file_(tmpfile()), saved_(dup(STDERR_FILENO)) {
    fflush(stderr);
    dup2(fileno(file_), STDERR_FILENO);
  }
  // Standard error must be put back even when a test leaves early through a failed ASSERT, or the
  // rest of the process would go on writing into the temporary file. After Text() has run, Restore
  // returns at once and just the file is closed.
  ~CapturedStandardError() {
    Restore();
    fclose(file_);
  }
  // A copy would own the same FILE and the same saved descriptor, and both would be closed twice.
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  // Ends the capture before reading: what is written afterwards goes to the real standard error
  // again. A second call returns the same text, since the file is rewound and read from the start.
  std::string Text() {
    Restore();
    std::string text;
    // Descriptor 2 was a duplicate of the file's descriptor and shared its offset, which now
    // stands behind the last byte written. Without the rewind the loop would read nothing.
    rewind(file_);
    char buffer[4096];
    while (std::size_t count = fread(buffer, 1, sizeof buffer, file_)) text.append(buffer, count);
    return text;
  }

 private:
  void Restore() {
    // Makes the call repeatable: Text() and the destructor both come here, and the second one
    // finds -1.
    if (saved_ < 0) return;
    // Buffered text still belongs to the capture, so it has to reach the file before descriptor 2
    // is pointed back.
    fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  // Owned here; a file from tmpfile() disappears when it is closed.
  FILE* file_;
  // Duplicate of the original standard error, or -1 once that has been put back.
  int saved_;
};

TEST_F(MainWindowBehaviourTest, DesignTimeTextsAreThereBeforeStartUp) {
  // Start() has not been called here, so the box still shows its own object name as its text.
  EXPECT_EQ(EditText("SpreadBench1Edit"), "SpreadBench1Edit");
  // The report's initial text differs from its object name, unlike the edit box above.
  EXPECT_EQ(ReportText(Find<QPlainTextEdit>("ReportRichEdit")), "BenchmarkResultsRichEdit");
  EXPECT_EQ(window->Caption(), "Quarvel for Tarnwick Version 1.6.4");
}

TEST_F(MainWindowBehaviourTest, StartUpEmptiesTheBoxesAndTheReportAndSelectsTheReference) {
  Start();
  for (const char* name : EDIT_NAMES) EXPECT_EQ(EditText(name), "") << name;
  EXPECT_EQ(ReportText(Find<QPlainTextEdit>("ReportRichEdit")), "");
  EXPECT_EQ(window->ReportLineCount(), 0);
  EXPECT_TRUE(RadioItem(0).isChecked());
  EXPECT_EQ(RadioItem(0).text().toStdString(), "PosEx_RTLFixed");
  // Selecting an item means storing its function in this global, which the later tests also
  // overwrite to bring in a function of their own.
  EXPECT_EQ(PosExFunction, CandidateEntry(0).function);
  // The machine-dependent parts come from environment, so the check holds on whatever computer
  // runs it; the fixed parts are the version, three spaces and the punctuation.
  EXPECT_EQ(window->Caption(), "Quarvel for Tarnwick Version 1.6.4   (" + environment.compiler + " with " +
                                   environment.compilerSettings + ") (" + environment.target + " : " +
                                   environment.cpuDetails + ")");
  EXPECT_EQ(window->windowTitle().toStdString(), window->Caption());
  EXPECT_EQ(StatusText(), "");
}

TEST_F(MainWindowBehaviourTest, ClickingAnItemSelectsItsCandidateAndWritesNothing) {
  Start();
  const int index = 42;
  QTest::mouseClick(&RadioItem(index), Qt::LeftButton);
  EXPECT_TRUE(RadioItem(index).isChecked());
  EXPECT_FALSE(RadioItem(0).isChecked());
  EXPECT_EQ(window->RadioItemIndex(), index);
  EXPECT_EQ(PosExFunction, CandidateEntry(index).function);
  EXPECT_EQ(window->ReportLineCount(), 0);
  EXPECT_EQ(StatusText(), "");
  // AddressEdit is among these names: selecting a candidate does not fill in its address, a
  // benchmark run does.
  for (const char* name : EDIT_NAMES) EXPECT_EQ(EditText(name), "") << name;
}

TEST_F(MainWindowBehaviourTest, SettingTheIndexFromCodeSelectsLikeAClick) {
  Start();
  window->SetRadioItemIndex(80);
  EXPECT_TRUE(RadioItem(80).isChecked());
  EXPECT_EQ(PosExFunction, CandidateEntry(80).function);
  // -1 takes the mark off the items but leaves the function pointer on candidate 80, so clearing
  // the selection does not leave the harness without a function to call.
  window->SetRadioItemIndex(-1);
  EXPECT_EQ(window->RadioItemIndex(), -1);
  EXPECT_FALSE(RadioItem(80).isChecked());
  EXPECT_EQ(PosExFunction, CandidateEntry(80).function);
}

TEST_F(MainWindowBehaviourTest, ValidateAppendsOnePassedLineAndCompletes) {
  Start();
  QTest::mouseClick(&Button("ValidateButton"), Qt::LeftButton);
  // An ASSERT, because ReportLine(0) below needs a line to read.
  ASSERT_EQ(window->ReportLineCount(), 1);
  const std::string line = window->ReportLine(0);
  // The middle field is the last character of the function's address text: an address ending in 0
  // gives "PosEx_RTLFixed", tab, "0", tab, "Passed".
  EXPECT_EQ(line, "PosEx_RTLFixed\t" + std::string(1, form->CurrentFunctionAddressText().back()) + "\tPassed");
  EXPECT_EQ(ReportText(Find<QPlainTextEdit>("ReportRichEdit")), line);
  EXPECT_EQ(StatusText(), "Validate Completed");
}

// Without a screen nobody could answer a box: its caption and text are one
// line on standard error, and so is a notice in the status line.
TEST_F(MainWindowBehaviourTest, WithoutAScreenMessagesAndNoticesGoToStandardError) {
  // Replaces the fixture's window before Start(), so that start-up already runs on a window that
  // reports no display.
  window = std::make_unique<ui::MainWindow>(false);
  Start();
  // Gives EndStatusNotice a text to return to; without it the last status check could not tell
  // restoring from clearing.
  window->SetStatusText("Validate All Completed");
  ModalAnswerer answerer;
  // Begins after start-up, so the comparison below sees the output of these calls and nothing
  // printed earlier.
  CapturedStandardError captured;
  window->ShowMessage("Cannot open file \"x.txt\". Is a directory", "Quarvel");
  // The line break inside the text has to come out as a space, which keeps one message to one line
  // of output.
  window->ShowMessage("first line\nsecond line", "Error");
  window->ShowStatusNotice("Waiting for another run to finish writing \"x.txt\"");
  EXPECT_EQ(StatusText(), "Waiting for another run to finish writing \"x.txt\"");
  window->EndStatusNotice();
  // The exact comparison also shows that ending the notice prints nothing of its own.
  EXPECT_EQ(captured.Text(),
            "Quarvel: Cannot open file \"x.txt\". Is a directory\n"
            "Error: first line second line\n"
            "Waiting for another run to finish writing \"x.txt\"\n");
  EXPECT_TRUE(answerer.seen.empty()) << "no box was opened";
  EXPECT_EQ(StatusText(), "Validate All Completed") << "the status text of before is back";
  EXPECT_FALSE(window->HasDisplay());
}

TEST_F(MainWindowBehaviourTest, OnAScreenANoticeStaysInTheStatusLine) {
  Start();
  window->SetStatusText("Validate All Completed");
  // Counterpart of the test above: the same notice with a display must leave this capture empty.
  CapturedStandardError captured;
  window->ShowStatusNotice("Waiting for another run to finish writing \"x.txt\"");
  EXPECT_EQ(StatusText(), "Waiting for another run to finish writing \"x.txt\"");
  window->EndStatusNotice();
  EXPECT_EQ(StatusText(), "Validate All Completed");
  EXPECT_EQ(captured.Text(), "");
  EXPECT_TRUE(window->HasDisplay());
}

TEST_F(MainWindowBehaviourTest, TickedCheckBoxMakesErrorTrapShowTheModalErrorBox) {
  Start();
  QTest::mouseClick(&Find<QCheckBox>("ShowErrorDialogCheckBox"), Qt::LeftButton);
  ASSERT_TRUE(window->ShowErrorDialogChecked());
  // Set after Start(), which stores candidate 0's function here and would overwrite an earlier
  // value. The radio selection does not change, just the function behind it.
  PosExFunction = FindsNothing;
  // Has to exist before the click: a modal box keeps the handler from returning until somebody
  // answers it.
  ModalAnswerer answerer;
  Button("ValidateButton").click();
  ASSERT_FALSE(answerer.seen.empty());
  EXPECT_EQ(answerer.seen.front().kind, "QMessageBox");
  EXPECT_EQ(answerer.seen.front().title, "Error");
  // rfind with position 0 can match at the very beginning only, so this is a "starts with" test;
  // the rest of the text depends on the failing case.
  EXPECT_EQ(answerer.seen.front().text.rfind("Function failed in Validate1 SubString: ", 0), 0u)
      << answerer.seen.front().text;
  ASSERT_EQ(window->ReportLineCount(), 1);
  // Takes what follows the last tab, the result field of the line.
  EXPECT_EQ(window->ReportLine(0).substr(window->ReportLine(0).rfind('\t') + 1), "Failed");
}

TEST_F(MainWindowBehaviourTest, UntickedCheckBoxKeepsFailuresQuiet) {
  Start();
  PosExFunction = FindsNothing;
  ModalAnswerer answerer;
  Button("ValidateButton").click();
  EXPECT_TRUE(answerer.seen.empty());
  // The failure is still reported as a line; the check box decides about the message box, not
  // about the result.
  ASSERT_EQ(window->ReportLineCount(), 1);
  EXPECT_EQ(window->ReportLine(0).substr(window->ReportLine(0).rfind('\t') + 1), "Failed");
}

TEST_F(MainWindowBehaviourTest, BenchmarkAppendsAScoreLineAndShowsTheAddress) {
  Start();
  QTest::mouseClick(&RadioItem(5), Qt::LeftButton);
  Button("BenchmarkButton").click();
  ASSERT_EQ(window->ReportLineCount(), 1);
  const std::string line = window->ReportLine(0);
  EXPECT_EQ(line.rfind(CandidateEntry(5).name + "\t", 0), 0u) << line;
  // Four tabs separate five fields: name, one address character and three numbers, as in
  // "PosEx_Pirl_SSE2_1_c", 8, 200, 199, 399.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
  EXPECT_EQ(EditText("AddressEdit"), form->CurrentFunctionAddressText());
  // The character right after the first tab is the address field; it must equal the last character
  // of the address shown in the box.
  EXPECT_EQ(EditText("AddressEdit").back(), line[line.find('\t') + 1]);
}

TEST_F(MainWindowBehaviourTest, ClearEmptiesTheReport) {
  Start();
  // Lines are put in directly, so the test does not depend on a validation run to have something
  // to clear.
  window->ReportAppend("PosEx_RTLFixed\t0\tPassed");
  window->ReportAppend("PosEx_Vell_IA32_6_a\t0\tPassed");
  QTest::mouseClick(&Button("ClearButton"), Qt::LeftButton);
  EXPECT_EQ(window->ReportLineCount(), 0);
  EXPECT_EQ(ReportText(Find<QPlainTextEdit>("ReportRichEdit")), "");
}

TEST_F(MainWindowBehaviourTest, CloseButtonClosesTheWindow) {
  Start();
  ASSERT_TRUE(window->isVisible());
  QTest::mouseClick(&Button("CloseBitBtn"), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
}

// A close request while a handler runs waits for the handler to finish.
TEST_F(MainWindowBehaviourTest, ClosingDuringAHandlerWaitsForItsEnd) {
  Start();
  bool visibleAfterRequest = false;
  // The timer can fire only when events are processed. click() runs the handler synchronously, so
  // the close request arrives in the middle of it, when the handler lets events through. Had it
  // not fired by then, visibleAfterRequest would still be false and the first check below would
  // fail.
  QTimer::singleShot(0, window.get(), [this, &visibleAfterRequest] {
    window->close();
    visibleAfterRequest = window->isVisible();
  });
  Button("ValidateButton").click();
  EXPECT_TRUE(visibleAfterRequest);
  // The handler got as far as writing its line although the close request came in between.
  EXPECT_EQ(window->ReportLineCount(), 1);
  EXPECT_FALSE(window->isVisible());
}

// Start-up posts message 1025 when there are arguments; the event loop hands
// it to the form, whose "/c" deletes both cumulative files and leaves the
// window open.
TEST_F(MainWindowBehaviourTest, PostedMessageReachesTheFormThroughTheEventLoop) {
  const std::string validation = "PosEx_1.6.4_Validation_" + environment.cpuString + ".txt";
  const std::string benchmark = "PosEx_1.6.4_Benchmark_" + environment.cpuString + ".txt";
  WriteBytes(validation, "old\r\n");
  WriteBytes(benchmark, "old\r\n");
  Start({"/c"});
  // Start() has merely posted the message; this pass of the event loop delivers it, so the files
  // cannot be checked earlier.
  QApplication::processEvents();
  EXPECT_FALSE(Exists(validation));
  EXPECT_FALSE(Exists(benchmark));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowBehaviourTest, NoArgumentsPostNothing) {
  const std::string validation = "PosEx_1.6.4_Validation_" + environment.cpuString + ".txt";
  WriteBytes(validation, "old\r\n");
  Start({});
  // Runs the same event pass as the test above, so the file survives because nothing was posted
  // and not because a message is still waiting.
  QApplication::processEvents();
  EXPECT_TRUE(Exists(validation));
}

// The sort on the real report of a long Bench Test: 10,000 lines, a new
// line at the end that belongs in the middle and one near the top. The view
// shows the same lines as the harness reads. A validation line stops the
// sort: the lines above it stay as the first pass left them (it carries the
// largest key downwards), and the conversion error leaves the sort.
TEST_F(MainWindowBehaviourTest, SortsAReportOfTenThousandLines) {
  Start();
  auto shown = [&] { return SplitTextLines(Find<QPlainTextEdit>("ReportRichEdit").toPlainText().toLatin1().toStdString()); };
  // The sort key is the number after the last tab, 399 for a line ending in "199", tab, "399".
  // std::stoi throws on "Passed", so this must not be called on a validation line.
  auto key = [](const std::string& line) { return std::stoi(line.substr(line.rfind('\t') + 1)); };

  // 9998 generated lines and the two added below make 10,000.
  std::vector<std::string> report = BenchTestReport(9998);
  report.push_back("PosEx_Pirl_SSE2_1_c\t8\t200\t199\t399");
  report.push_back("PosEx_Vell_Pas_2_a\t0\t190\t191\t381");
  window->ReportReplaceLines(report);
  form->SortRichEdit();
  std::vector<std::string> expected = report;
  // Lines with equal keys keep their order here, so the form's sort has to be stable as well to
  // match.
  std::stable_sort(expected.begin(), expected.end(),
                   [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  ASSERT_EQ(window->ReportLines(), expected);
  EXPECT_EQ(shown(), expected);

  std::vector<std::string> unsorted = BenchTestReport(10000, 1224);
  std::reverse(unsorted.begin(), unsorted.end());
  constexpr std::size_t VALIDATION_LINE = 6000;
  unsorted[VALIDATION_LINE] = "PosEx_RTLFixed\t0\tPassed";
  expected = unsorted;
  for (std::size_t line = 0; line + 1 < VALIDATION_LINE; ++line)
    if (key(expected[line + 1]) < key(expected[line])) std::swap(expected[line], expected[line + 1]);
  window->ReportReplaceLines(unsorted);
  // Stays empty if the sort ends without an exception, and the comparison below then fails.
  std::string error;
  try {
    form->SortRichEdit();
  } catch (const NumberConversionError& conversion) {
    error = conversion.what();
  }
  EXPECT_EQ(error, "'Passed' is not a valid floating point value");
  // The half-sorted state must have reached the window even though the sort was left by an
  // exception; the check after it asks the same of the view.
  ASSERT_EQ(window->ReportLines(), expected);
  EXPECT_EQ(shown(), expected);
}

}  // namespace
}  // namespace quarvel::testing
