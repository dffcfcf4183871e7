/*
 * Checks how reports reach the disk: appended as blocks, saved under a chosen name, printed or
 * cleared. An append takes the file's lock, carries the old contents over into a temporary file
 * beside the target and then puts that file in its place, so a failure leaves the old file whole.
 * The tests provoke failures with real permissions, size limits, special files, threads and child
 * processes, and compare the bytes and folder entries afterwards. Errors are expected as message
 * boxes, because Append runs inside the form's RunHandler. Names are relative, so each test works
 * in the temporary folder of its fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness/HarnessFixture.h"
#include "harness/TextLines.h"
#include "platform/FileContents.h"
#include "platform/FileLock.h"
#include "platform/FileReplacement.h"
#include "support/TemporaryFolder.h"

namespace quarvel {
namespace {

using testing::DescribeEntry;
using testing::Exists;
using testing::FolderEntries;
using testing::ReadBytes;
using testing::WriteBytes;

// A relative name, and a global one, so that the lambdas without captures in the special file
// cases can use it too.
const std::string FILE_NAME = "PosEx_1.6.4_Benchmark_Blended_SSE2_Intel_F6_M15.txt";

struct ReportFilesTest : ::testing::Test, testing::HarnessFixture {
  testing::TemporaryFolder folder;

  // Builds the expected bytes of one block: two header lines, the given lines and an empty line,
  // each ended by CR LF. It reads the environment when called, so it must be called before a test
  // changes the time for the next block.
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
    // An exception from AppendReportBlock ends up in window.messageBoxes instead of leaving the
    // test, which is why the tests look there for failures.
    form.RunHandler([this] { form.AppendReportBlock(FILE_NAME, TMainForm::TReportKind::Benchmark); });
  }
};

TEST_F(ReportFilesTest, FirstBlockThenSecondBlockAfterIt) {
  window.report = {"PosEx_RTLFixed\t0\t100\t200\t300", "PosEx_Vell_IA32_6_a\t0\t9999\t9999\t9999"};
  Append();
  // Kept before the time and the report change below; it must reappear byte for byte at the head
  // of the longer file.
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

// The bytes of an old file and the same lines as they must stand before the new block.
struct LineEndCase {
  std::string old;
  std::string carried;
  const char* why;
};

// The last row gives its length, 10, because the NUL inside would otherwise end the string early.
// The byte \xE9 checks that the text is not converted to another encoding.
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
  // The file is replaced by a new one, so its mode survives only if it is copied over.
  chmod(FILE_NAME.c_str(), 0640);
  Append();
  struct stat status{};
  ASSERT_EQ(stat(FILE_NAME.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(ReportFilesTest, AnUnreadableFileGivesAMessageAndStaysAsItIs) {
  // A folder under the report's name cannot be read as a file. The entry inside shows that it was
  // not removed to make room.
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
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the system's reason open.
  EXPECT_EQ(window.messageBoxes[0].text.rfind("Cannot open file \"" + FILE_NAME + "\". ", 0), 0u);
}

// Makes every write past Limit bytes of a file fail with EFBIG, as a full
// disk would in the middle of a write.
class FileSizeLimit {
 public:
  // By default SIGXFSZ ends the process, so it is ignored before the limit is lowered; only then
  // does write return EFBIG. Just the soft limit is lowered, which lets an ordinary user raise it
  // again.
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Restores in the reverse order, the limit before the signal handler, so no write can meet the
  // low limit with the default action in force.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }
  // A copy would restore the limit and the handler a second time, possibly while another object
  // still needs them lowered.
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
  // Each line takes 35 bytes with its CR LF, so 200 lines make 7000 bytes, far more than the limit
  // below allows.
  window.report.assign(200, "PosEx_Vell_IA32_6_a\t0\t100\t200\t300");
  {
    // The old contents still fit and the failure comes within the new block. The braces end the
    // limit before the results are checked.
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
  // The file itself stays writable; what the folder forbids is creating the temporary file beside
  // it.
  chmod(".", 0555);
  Append();
  // Given back before the first assertion, since a failing ASSERT leaves the test at once and the
  // folder could then not be emptied.
  chmod(".", 0755);
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text.rfind("Cannot create file \"" + FILE_NAME + "\". ", 0), 0u);
  EXPECT_EQ(ReadBytes(FILE_NAME), "old\r\n");
}

// Every way of cutting a text into two pieces gives the text's lines with
// CR LF after each, as splitting and joining the whole text does.
TEST(LineEndNormaliser, PiecesGiveTheLinesOfTheWholeText) {
  const std::string texts[] = {"a\r\nb", "\r\n\r\n", "\r\r\n\n", "x\ry\nz\r", "\n", "", "abc"};
  for (const std::string& text : texts) {
    const std::string expected = JoinTextLines(SplitTextLines(text));
    // Both ends are included, so one piece may be empty. The hard cut is between CR and LF:
    // "a\r\nb" cut at 2 gives "a\r" and "\nb", which must still make a single line end.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      TLineEndNormaliser normaliser;
      std::string made(normaliser.Piece(std::string_view(text).substr(0, cut)));
      made += normaliser.Piece(std::string_view(text).substr(cut));
      // Adds the line end that the last line may lack, so "abc" becomes "abc\r\n".
      made += normaliser.Finish();
      EXPECT_EQ(made, expected) << "text of " << text.size() << " bytes cut at " << cut;
    }
  }
}

// Another run holding the lock: the append waits, says so, and once the
// other run has written its block, adds its own after it.
TEST_F(ReportFilesTest, AnAppendWaitsForAnotherRunAndKeepsItsBlock) {
  WriteBytes(FILE_NAME, "old\r\n");
  window.report = {"PosEx_RTLFixed\t0\t1\t2\t3"};
  // Shared by two threads, hence atomic.
  std::atomic<bool> started{false}, finished{false};
  std::thread appender;
  {
    const platform::TFileLock otherRun(FILE_NAME, nullptr);
    appender = std::thread([&] {
      started = true;
      Append();
      finished = true;
    });
    while (!started) std::this_thread::yield();
    // Gives an append that ignores the lock time to finish and be caught. A slow machine cannot
    // make the check fail wrongly, because finished then stays false as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(finished) << "the append did not wait for the lock";
    // Written while the lock is held. The append must read the old contents after it gets the
    // lock; had it read them earlier, it would write its block without this one.
    platform::ReplaceFileContents(FILE_NAME, "old\r\nother run\r\n\r\n");
  }
  // The window is not guarded against use by two threads, so it is looked at only after the join.
  appender.join();
  EXPECT_EQ(ReadBytes(FILE_NAME), "old\r\nother run\r\n\r\n" + BenchmarkBlock(window.report));
  EXPECT_EQ(window.statusNotices,
            std::vector<std::string>{"Waiting for another run to finish writing \"" + FILE_NAME + "\""});
  // The notice must be taken back once the wait is over.
  EXPECT_EQ(window.statusNoticeEnds, 1);
  EXPECT_TRUE(window.messageBoxes.empty());
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{FILE_NAME}) << "the lock leaves no file behind";
}

// Two processes appending to one file over and over: every block of both
// is in the file, whole.
TEST_F(ReportFilesTest, TwoProcessesAppendingAtOnceLoseNoBlock) {
  constexpr int APPENDS = 25;
  // Puts a running number in each block, so a lost or repeated one can be told from its
  // neighbours, and counts message boxes as failures.
  auto appendAll = [this](const std::string& who) {
    int failures = 0;
    for (int i = 0; i < APPENDS; ++i) {
      window.report = {who + "\t0\t" + std::to_string(i)};
      Append();
      failures += static_cast<int>(window.messageBoxes.size());
      window.messageBoxes.clear();
    }
    return failures;
  };
  // From here on each process has its own copy of the form and the window; they share just the
  // file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit status, as failures recorded in its copy of the test
  // framework would not reach the parent. _exit skips the destructors, so the child does not
  // remove the folder the parent still uses.
  if (child == 0) _exit(appendAll("child") == 0 ? 0 : 1);
  EXPECT_EQ(appendAll("parent"), 0);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const std::vector<std::string> lines = SplitTextLines(ReadBytes(FILE_NAME));
  // A block here has 4 lines: two of header, one result and the empty one. Two processes with 25
  // blocks each give 200 lines.
  ASSERT_EQ(lines.size(), 2u * APPENDS * 4);
  for (const char* who : {"parent", "child"}) {
    int next = 0;
    for (const std::string& line : lines) {
      if (line.rfind(std::string(who) + "\t", 0) == 0) {
        // The counter also checks the order: the blocks of one process must follow each other as
        // 0, 1, 2 and so on, whatever the other process put between them.
        EXPECT_EQ(line, std::string(who) + "\t0\t" + std::to_string(next++));
      }
    }
    EXPECT_EQ(next, APPENDS) << who << ": blocks lost";
  }
}

// Deleting the file (the batch switch C) waits for an append under way, so
// the file is gone afterwards instead of coming back with the append.
TEST_F(ReportFilesTest, ADeletionWaitsForAnAppendUnderWay) {
  WriteBytes(FILE_NAME, "old\r\n");
  std::atomic<bool> finished{false};
  std::thread deleter;
  {
    const platform::TFileLock appendUnderWay(FILE_NAME, nullptr);
    deleter = std::thread([&] {
      platform::DeleteFile(FILE_NAME);
      finished = true;
    });
    // As above, time for a deletion that does not wait to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(finished) << "the deletion did not wait for the lock";
    // Puts a new file under the name while the deletion waits, so the deletion must act on the
    // name as it is after the lock is released.
    platform::ReplaceFileContents(FILE_NAME, "old\r\nappended\r\n\r\n");
  }
  deleter.join();
  EXPECT_TRUE(FolderEntries().empty());
}

// How to put an entry of some kind under the report's name, and the reason the message must give
// for it.
struct SpecialFileCase {
  std::function<void()> make;
  const char* reason;
};

TEST_F(ReportFilesTest, WhatIsNoRegularFileGivesAMessageAndStaysAsItIs) {
  const SpecialFileCase cases[] = {
      {[] { ASSERT_EQ(mkfifo(FILE_NAME.c_str(), 0644), 0); }, "Is a named pipe"},
      {[] { ASSERT_EQ(symlink("/dev/null", FILE_NAME.c_str()), 0); }, "Is a symbolic link to a character device"},
      {[] { ASSERT_EQ(mkdir(FILE_NAME.c_str(), 0755), 0); }, "Is a directory"},
      {[] { ASSERT_EQ(symlink("gone.txt", FILE_NAME.c_str()), 0); }, "Is a symbolic link to a missing file"},
      {[] {
         ASSERT_EQ(mkdir("folder", 0755), 0);
         ASSERT_EQ(symlink("folder", FILE_NAME.c_str()), 0);
       },
       "Is a symbolic link to a directory"},
      {[] {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         // The address starts as zeros and the copy leaves out the last byte, so the path is
         // always ended by a NUL. The entry made by bind stays in the folder after the descriptor
         // is closed.
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         FILE_NAME.copy(address.sun_path, sizeof address.sun_path - 1);
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
       },
       "Is a socket"},
  };
  window.report = {"PosEx_RTLFixed\t0\t1\t2\t3"};
  // An append that blocked (opening a FIFO waits for a writer) ends the
  // test program instead of hanging it.
  alarm(30);
  for (const SpecialFileCase& c : cases) {
    // A fresh folder for each case, so the entry made by one does not stand in the way of the
    // next.
    testing::TemporaryFolder caseFolder;
    c.make();
    // Taken after the entry is made and before the append, to show that neither the entry nor its
    // neighbours change.
    const std::vector<std::string> entries = FolderEntries();
    const std::string before = DescribeEntry(FILE_NAME);
    window.messageBoxes.clear();
    Append();
    ASSERT_EQ(window.messageBoxes.size(), 1u) << c.reason;
    EXPECT_EQ(window.messageBoxes[0].text, "Cannot open file \"" + FILE_NAME + "\". " + c.reason);
    EXPECT_EQ(FolderEntries(), entries) << c.reason;
    EXPECT_EQ(DescribeEntry(FILE_NAME), before) << c.reason;
  }
  // Cancels the timer, which would otherwise end a later test.
  alarm(0);
  // One case links to /dev/null. For the superuser, a replacement through that link would put a
  // regular file in its place, so the device is checked to be a character device still.
  struct stat null{};
  ASSERT_EQ(stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
}

TEST_F(ReportFilesTest, ThroughASymbolicLinkTheTargetIsReplaced) {
  ASSERT_EQ(mkdir("kept", 0755), 0);
  WriteBytes("kept/results.txt", "old\r\n");
  ASSERT_EQ(symlink("kept/results.txt", FILE_NAME.c_str()), 0);
  window.report = {"PosEx_RTLFixed\t0\t1\t2\t3"};
  // The temporary file has to take the place of the target; renamed over the link itself, it would
  // leave the target with the old contents.
  Append();
  EXPECT_TRUE(window.messageBoxes.empty());
  EXPECT_EQ(DescribeEntry(FILE_NAME), "link to kept/results.txt");
  EXPECT_EQ(ReadBytes("kept/results.txt"), "old\r\n" + BenchmarkBlock(window.report));
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{FILE_NAME, "kept"}));
}

TEST_F(ReportFilesTest, TheReplacementKeepsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
  constexpr uid_t OTHER_USER = 65534;
  constexpr gid_t OTHER_GROUP = 65534;
  WriteBytes(FILE_NAME, "old\r\n");
  ASSERT_EQ(chown(FILE_NAME.c_str(), OTHER_USER, OTHER_GROUP), 0);
  // The mode 0604 gives others more than the group, which the usual creation masks do not produce,
  // so it can hardly turn up by chance.
  ASSERT_EQ(chmod(FILE_NAME.c_str(), 0604), 0);
  Append();
  EXPECT_TRUE(window.messageBoxes.empty());
  struct stat status{};
  ASSERT_EQ(stat(FILE_NAME.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, OTHER_USER);
  EXPECT_EQ(status.st_gid, OTHER_GROUP);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  // The old line must be followed directly by the bracket that opens the new header.
  EXPECT_EQ(ReadBytes(FILE_NAME).rfind("old\r\n[", 0), 0u);
}

// While the new contents are written, the temporary file beside the target
// is readable by no one the target keeps out, also if the program is killed
// before it renames it.
TEST_F(ReportFilesTest, TheNewContentsAreNeverReadableByMoreThanTheOldFile) {
  // A fixed mask makes the mode of a new file predictable: 0666 without 022 is 0644. The previous
  // mask is put back at the end.
  const mode_t mask = umask(022);
  for (const mode_t mode : {0600u, 0640u, 0604u, 0644u}) {
    WriteBytes(FILE_NAME, "old\r\n");
    ASSERT_EQ(chmod(FILE_NAME.c_str(), mode), 0);
    // Driven directly instead of through the form, so that the test can stop between Write and
    // Commit and look at the temporary file.
    platform::TFileReplacement replacement(FILE_NAME, platform::TOldContents::Read);
    replacement.Write("secret");
    const std::vector<std::string> entries = FolderEntries();
    // Two entries are expected at this point, the target and its temporary file; whichever is not
    // the target is the one to check.
    const auto temporary = std::find_if(entries.begin(), entries.end(),
                                        [](const std::string& name) { return name != FILE_NAME; });
    ASSERT_NE(temporary, entries.end());
    struct stat status{};
    ASSERT_EQ(stat(temporary->c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode;
    replacement.Commit();
  }
  // A new file gets what any new file gets.
  platform::TFileReplacement fresh("fresh.txt", platform::TOldContents::Discard);
  fresh.Write("new");
  for (const std::string& name : FolderEntries()) {
    // The temporary file is named after its target with a dot in front, which tells it from the
    // report file left by the loop above.
    if (name.rfind(".fresh.txt", 0) != 0) continue;
    struct stat status{};
    ASSERT_EQ(stat(name.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
  }
  umask(mask);
}

TEST_F(ReportFilesTest, AReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  WriteBytes(FILE_NAME, "old\r\n");
  // Replacing a file needs write permission on the folder, not on the file, so the system alone
  // would let this through. The refusal has to come from a check of the file's own mode.
  chmod(FILE_NAME.c_str(), 0444);
  Append();
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "Cannot create file \"" + FILE_NAME + "\". Permission denied");
  EXPECT_EQ(ReadBytes(FILE_NAME), "old\r\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{FILE_NAME});
}

TEST_F(ReportFilesTest, AHardLinkedFileIsRefusedAndBothNamesStay) {
  WriteBytes(FILE_NAME, "old\r\n");
  // A replacement puts a new file under one name, and the other name would go on showing the old
  // contents.
  ASSERT_EQ(link(FILE_NAME.c_str(), "second name.txt"), 0);
  Append();
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text,
            "Cannot create file \"" + FILE_NAME + "\". Has 2 hard links, which a replacement would split into "
            "different files");
  EXPECT_EQ(ReadBytes(FILE_NAME), "old\r\n");
  struct stat status{};
  ASSERT_EQ(stat("second name.txt", &status), 0);
  // Still two links, so both names lead to the same file.
  EXPECT_EQ(status.st_nlink, 2u);
}

// A whole-file read (what a reader of saved results uses) follows links to a
// regular file and refuses anything else at once.
TEST_F(ReportFilesTest, AWholeFileReadTakesOnlyRegularFiles) {
  WriteBytes("results.txt", "a\r\n");
  ASSERT_EQ(symlink("results.txt", "link.txt"), 0);
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  EXPECT_EQ(platform::ReadFileContents("link.txt"), "a\r\n");
  alarm(30);  // a read that blocked on the FIFO ends the test program
  // The first element spells out the pair type, from which the shorter braces after it take
  // theirs.
  for (const auto& [name, message] : {std::pair<const char*, const char*>{"pipe", "Is a named pipe"},
                                      {".", "Is a directory"},
                                      {"missing.txt", "No such file or directory"}}) {
    try {
      platform::ReadFileContents(name);
      ADD_FAILURE() << name << " was read";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + std::string(name) + "\". " + message);
    }
  }
  alarm(0);
}

// A process id that no process has now: a child that has ended.
pid_t EndedProcessId() {
  // The child must be waited for: until then it remains as a zombie and its id still belongs to a
  // process.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(ReportFilesTest, TemporaryFilesOfEndedRunsAreRemoved) {
  // The name carries the id of the process that wrote it. The four files differ in one respect
  // each: writer ended, writer running, another target, and no process id at all.
  const std::string stale = "." + FILE_NAME + ".new-" + std::to_string(EndedProcessId()) + "-3";
  const std::string running = "." + FILE_NAME + ".new-" + std::to_string(getppid()) + "-0";
  const std::string otherFile = ".other.txt.new-" + std::to_string(EndedProcessId()) + "-0";
  const std::string notOurs = "." + FILE_NAME + ".new-backup";
  for (const std::string& name : {stale, running, otherFile, notOurs}) WriteBytes(name, "partial");
  WriteBytes(FILE_NAME, "old\r\n");
  Append();
  EXPECT_TRUE(window.messageBoxes.empty());
  // The expected order is that of the bytes: digits before letters, and the capital P before the
  // small o.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{running, notOurs, otherFile, FILE_NAME}))
      << "only the temporary file of this file's ended run is removed";
}

TEST_F(ReportFilesTest, SaveProposesTheResultsFileAndWritesTheChosenNameAsTyped) {
  form.FResultsFileName = "PosEx_1.6.4_Results_Blended_SSE2_Intel_F6_M15.txt";
  window.report = {"PosEx_RTLFixed\t0\t100\t200\t300", "PosEx_RTLFixed\t0\tPassed"};
  // Without an extension, to show that the typed name is used unchanged. A saved report holds just
  // the lines, without a header or closing empty line.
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
  // No answer means that the dialog was cancelled.
  window.saveDialogAnswer.reset();
  window.ClickButton(TButton::SaveAsSpeedButton);
  EXPECT_TRUE(FolderEntries().empty());
  EXPECT_TRUE(window.messageBoxes.empty());
}

TEST_F(ReportFilesTest, AFailedSaveGivesAMessageAndKeepsAnOldFile) {
  window.report = {"x\t0\t1"};
  // The folder does not exist, so creating the file fails; the report must keep its line so that
  // the user can save it elsewhere.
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

  // Without a printer the same click must end in a message box.
  window.hasPrinter = false;
  window.ClickButton(TButton::PrintSpeedButton);
  ASSERT_EQ(window.messageBoxes.size(), 1u);
  EXPECT_EQ(window.messageBoxes[0].text, "There is no default printer currently selected");
}

TEST_F(ReportFilesTest, ClearEmptiesTheReportOnly) {
  window.report = {"a\t0\t1"};
  // Sets up one thing in each place that Clear must leave alone: an edit box, the staged results
  // and the file on disk.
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
