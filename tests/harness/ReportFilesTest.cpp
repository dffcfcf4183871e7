#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "harness/HarnessFixture.h"
#include "harness/TemporaryFolder.h"

namespace quarvel {
namespace {

using testing::Exists;
using testing::FolderEntries;
using testing::ReadBytes;
using testing::WriteBytes;

const std::string FILE_NAME = "PosEx_1.6.4_Benchmark_Blended_SSE2_Intel_F6_M15.txt";

struct ReportFilesTest : ::testing::Test, testing::HarnessFixture {
  testing::TemporaryFolder folder;

  std::string BenchmarkBlock(const std::vector<std::string>& lines) {
    std::string block = "[" + environment.shortDate + " " + environment.longTime +
                        "] Running \"quarvel\" benchmark version 1.6.4 with compiler settings: \"R- Q- O+\".\r\n"
                        "OS: \"" + environment.windows + "\". CPU :\"" + environment.cpu + " / " +
                        environment.cpuDetails + "\".\r\n";
    for (const std::string& line : lines) block += line + "\r\n";
    return block + "\r\n";
  }

  // Appends under the default error display, as a run-all operation would.
  void Append() {
    form.RunHandler([this] { form.AppendReportBlock(FILE_NAME, TMainForm::TReportKind::Benchmark); });
  }
};

TEST_F(ReportFilesTest, FirstBlockThenSecondBlockAfterIt) {
  window.report = {"PosEx_RTLFixed\t0\t100\t200\t300", "PosEx_Vell_IA32_6_a\t0\t9999\t9999\t9999"};
  Append();
  const std::string first = BenchmarkBlock(window.report);
  EXPECT_EQ(ReadBytes(FILE_NAME), first);
  EXPECT_EQ(first.substr(first.size() - 4), "\r\n\r\n");

  window.report = {"PosEx_Tarq_Pas_2_a\t8\t150\t250\t400"};
  environment.longTime = "18:31:00";
  Append();
  EXPECT_EQ(ReadBytes(FILE_NAME), first + BenchmarkBlock(window.report));
  EXPECT_TRUE(window.messageBoxes.empty());
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{FILE_NAME}) << "no temporary file is left behind";
}

struct LineEndCase {
  std::string old;
  std::string carried;
  const char* why;
};

const LineEndCase LINE_END_CASES[] = {
    {"old one\nold two\n", "old one\r\nold two\r\n", "LF-only lines are rewritten with CR LF"},
    {"a\rb\r\nc", "a\r\nb\r\nc\r\n", "CR, CR LF and a missing last line end"},
    {"a\n\nb\r\n\r\n", "a\r\n\r\nb\r\n\r\n", "empty lines are kept"},
    {std::string("caf\xE9\tx\0y\r\n", 10), std::string("caf\xE9\tx\0y\r\n", 10), "bytes are kept as they are"},
};

TEST_F(ReportFilesTest, OldLinesAreCarriedOverWithCrLf) {
  window.report = {"PosEx_RTLFixed\t0\t1\t2\t3"};
  for (const LineEndCase& c : LINE_END_CASES) {
    WriteBytes(FILE_NAME, c.old);
    Append();
    EXPECT_EQ(ReadBytes(FILE_NAME), c.carried + BenchmarkBlock(window.report)) << c.why;
  }
}

TEST_F(ReportFilesTest, KeepsThePermissionsOfTheOldFile) {
  WriteBytes(FILE_NAME, "old\r\n");
  chmod(FILE_NAME.c_str(), 0640);
  Append();
  struct stat status{};
  ASSERT_EQ(stat(FILE_NAME.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(ReportFilesTest, AnUnreadableFileGivesAMessageAndStaysAsItIs) {
  ASSERT_EQ(mkdir(FILE_NAME.c_str(), 0755), 0);
  WriteBytes(FILE_NAME + "/inside", "kept");
  window.report = {"PosEx_RTLFixed\t0\t1\t2\t3"};
  Append();
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "Cannot open file \"" + FILE_NAME + "\". Is a directory");
  EXPECT_EQ(window.messageBoxes[0].caption, "Quarvel");
  EXPECT_EQ(ReadBytes(FILE_NAME + "/inside"), "kept");
}

TEST_F(ReportFilesTest, AFileWithoutReadPermissionGivesAMessage) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  WriteBytes(FILE_NAME, "old\r\n");
  chmod(FILE_NAME.c_str(), 0);
  Append();
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text.rfind("Cannot open file \"" + FILE_NAME + "\". ", 0), 0u);
}

// Makes every write past Limit bytes of a file fail with EFBIG, as a full
// disk would in the middle of a write.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previousHandler_;
};

TEST_F(ReportFilesTest, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
  window.report = {"PosEx_RTLFixed\t0\t100\t200\t300"};
  Append();
  const std::string old = ReadBytes(FILE_NAME);
  window.report.assign(200, "PosEx_Vell_IA32_6_a\t0\t100\t200\t300");
  {
    FileSizeLimit limit(old.size() + 100);
    Append();
  }
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "Cannot create file \"" + FILE_NAME + "\". File too large");
  EXPECT_EQ(ReadBytes(FILE_NAME), old);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{FILE_NAME}) << "the partial new file is removed";
}

TEST_F(ReportFilesTest, AFolderWithoutWritePermissionGivesAMessage) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  WriteBytes(FILE_NAME, "old\r\n");
  chmod(".", 0555);
  Append();
  chmod(".", 0755);
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text.rfind("Cannot create file \"" + FILE_NAME + "\". ", 0), 0u);
  EXPECT_EQ(ReadBytes(FILE_NAME), "old\r\n");
}

TEST_F(ReportFilesTest, SaveProposesTheResultsFileAndWritesTheChosenNameAsTyped) {
  form.FResultsFileName = "PosEx_1.6.4_Results_Blended_SSE2_Intel_F6_M15.txt";
  window.report = {"PosEx_RTLFixed\t0\t100\t200\t300", "PosEx_RTLFixed\t0\tPassed"};
  window.saveDialogAnswer = "my results";
  window.ClickButton(TButton::SaveAsSpeedButton);
  ASSERT_EQ(window.saveDialogRequests.size(), 1u);
  EXPECT_EQ(window.saveDialogRequests[0].filter, "Text files (*.txt)");
  EXPECT_EQ(window.saveDialogRequests[0].initialFolder, environment.programFolder);
  EXPECT_EQ(window.saveDialogRequests[0].fileName, form.FResultsFileName);
  EXPECT_EQ(ReadBytes("my results"), "PosEx_RTLFixed\t0\t100\t200\t300\r\nPosEx_RTLFixed\t0\tPassed\r\n")
      << "no extension is added";
  EXPECT_EQ(window.report.size(), 2u) << "saving leaves the report as it is";
}

TEST_F(ReportFilesTest, SaveCancelledWritesNothing) {
  window.report = {"PosEx_RTLFixed\t0\t100\t200\t300"};
  window.saveDialogAnswer.reset();
  window.ClickButton(TButton::SaveAsSpeedButton);
  EXPECT_TRUE(FolderEntries().empty());
  EXPECT_TRUE(window.messageBoxes.empty());
}

TEST_F(ReportFilesTest, AFailedSaveGivesAMessageAndKeepsAnOldFile) {
  window.report = {"x\t0\t1"};
  window.saveDialogAnswer = "missing folder/results.txt";
  window.ClickButton(TButton::SaveAsSpeedButton);
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text,
            "Cannot create file \"missing folder/results.txt\". No such file or directory");
  EXPECT_EQ(window.report.size(), 1u);
}

TEST_F(ReportFilesTest, PrintMakesOneJobWithTheTitleOrShowsThePrinterError) {
  window.report = {"a\t0\t1", "b\t0\t2"};
  window.ClickButton(TButton::PrintSpeedButton);
  ASSERT_EQ(window.printJobs.size(), 1u);
  EXPECT_EQ(window.printJobs[0].first, "PosEx Benchmark Results");
  EXPECT_EQ(window.printJobs[0].second, window.report);

  window.hasPrinter = false;
  window.ClickButton(TButton::PrintSpeedButton);
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "There is no default printer currently selected");
}

TEST_F(ReportFilesTest, ClearEmptiesTheReportOnly) {
  window.report = {"a\t0\t1"};
  window.editTexts[TEditBox::SpreadBench1Edit] = "400";
  form.FResultList = {"staged"};
  WriteBytes(FILE_NAME, "old\r\n");
  window.ClickButton(TButton::ClearButton);
  EXPECT_TRUE(window.report.empty());
  EXPECT_EQ(window.EditText(TEditBox::SpreadBench1Edit), "400");
  EXPECT_EQ(form.FResultList, std::vector<std::string>{"staged"});
  EXPECT_EQ(ReadBytes(FILE_NAME), "old\r\n");
}

}  // namespace
}  // namespace quarvel
