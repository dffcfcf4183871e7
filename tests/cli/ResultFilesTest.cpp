// Where the terminal program's results go when their files cannot take
// them: a file that cannot be written is refused before anything runs, and
// a write that still fails at the end leaves the results on standard
// output. Run in-process on a table of two small entries that count their
// entryCalls; one of them can take the output folder away mid-run, as a full or
// vanished disk would.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "support/TemporaryFolder.h"

namespace quarvel::testing {
namespace {

std::atomic<long> entryCalls{0};
// Set: the next call of the entry below removes this (empty) folder.
std::string folderToRemove;

int32_t CountsCalls(CountedString, CountedString, int32_t Offset) {
  ++entryCalls;
  return Offset;
}

int32_t RemovesAFolder(CountedString, CountedString, int32_t Offset) {
  ++entryCalls;
  if (!folderToRemove.empty()) {
    rmdir(folderToRemove.c_str());
    folderToRemove.clear();
  }
  return Offset;
}

struct TCountedRun {
  int exitCode;
  std::string out;
};

TCountedRun RunCounted(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "quarvel-cli");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  std::ostringstream out;
  std::streambuf* const saved = std::cout.rdbuf(out.rdbuf());
  const int exitCode = cli::RunTerminalProgram(static_cast<int>(argv.size()), argv.data(),
                                               {{"counts calls", CountsCalls}, {"removes a folder", RemovesAFolder}});
  std::cout.rdbuf(saved);
  return {exitCode, out.str()};
}

// The cumulative file of a kind, as a whole-table run in an empty folder
// names it.
std::string CumulativeFileOf(const std::string& command) {
  EXPECT_NE(RunCounted({command, "--all", "--cumulative", "--output", "first.txt"}).exitCode, 3);
  std::remove("first.txt");
  const std::vector<std::string> files = FolderEntries();
  EXPECT_EQ(files.size(), 1u);
  return files.empty() ? std::string() : files.front();
}

TEST(ResultFilesTest, AnOutputFileThatCannotBeWrittenIsRefusedBeforeTheRun) {
  TemporaryFolder folder;
  WriteBytes("a-file", "not a folder");
  ASSERT_EQ(mkdir("a-folder", 0755), 0);
  for (const char* command : {"validate", "bench"})
    for (const char* output : {"missing/results.json", "a-file/results.json", "a-folder", "/dev/null"}) {
      SCOPED_TRACE(std::string(command) + " --output " + output);
      entryCalls = 0;
      const TCountedRun run = RunCounted({command, "--all", "--format", "json", "--output", output});
      EXPECT_EQ(run.exitCode, 3);
      EXPECT_EQ(entryCalls, 0) << "refused before any entry ran";
      EXPECT_EQ(run.out, "");
    }
  EXPECT_EQ(ReadBytes("a-file"), "not a folder");
}

TEST(ResultFilesTest, ACumulativeFileThatCannotBeExtendedIsRefusedBeforeTheRun) {
  TemporaryFolder folder;
  for (const char* command : {"validate", "bench"}) {
    SCOPED_TRACE(command);
    const std::string cumulative = CumulativeFileOf(command);
    ASSERT_FALSE(cumulative.empty());
    // A folder in the file's place: nothing can be appended to it.
    std::remove(cumulative.c_str());
    ASSERT_EQ(mkdir(cumulative.c_str(), 0755), 0);
    entryCalls = 0;
    const TCountedRun run = RunCounted({command, "--all", "--cumulative"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(entryCalls, 0) << "refused before any entry ran";
    EXPECT_EQ(run.out, "");
    rmdir(cumulative.c_str());
  }
}

TEST(ResultFilesTest, AWriteThatFailsAtTheEndLeavesTheResultsOnStandardOutput) {
  TemporaryFolder folder;
  for (const char* command : {"validate", "bench"}) {
    SCOPED_TRACE(command);
    ASSERT_EQ(mkdir("out", 0755), 0);
    folderToRemove = "out";
    const TCountedRun run = RunCounted({command, "--all", "--format", "json", "--output", "out/results.json"});
    EXPECT_EQ(run.exitCode, 3);
    ASSERT_FALSE(Exists("out")) << "the entry took the folder away";
    ASSERT_FALSE(run.out.empty());
    EXPECT_NE(run.out.find("\"name\": \"counts calls\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"name\": \"removes a folder\""), std::string::npos) << run.out;
  }

  // The cumulative block is still appended when the output file fails.
  ASSERT_EQ(mkdir("out", 0755), 0);
  folderToRemove = "out";
  const TCountedRun run = RunCounted({"bench", "--all", "--cumulative", "--output", "out/results.txt"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.out.find("counts calls"), std::string::npos) << run.out;
  const std::vector<std::string> files = FolderEntries();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(ReadBytes(files.front()).find("removes a folder"), std::string::npos);
}

}  // namespace
}  // namespace quarvel::testing
