// The programs run as a user runs them from a shell without a display, each
// in an empty folder: the batch switches write the cumulative files and end
// the program, any other argument leaves the window open.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <set>
#include <thread>

#include "candidates/CandidateTable.h"
#include "harness/HarnessEnvironment.h"
#include "harness/TextLines.h"
#include "support/ProgramRun.h"
#include "support/SweepResults.h"
#include "support/TemporaryFolder.h"
#include "sysinfo/TarnwickCPUID.h"
#include "VirtualScreen.h"

namespace quarvel::testing {
namespace {

// Each macro must expand to a string literal, because it initialises a char array.
constexpr char PROGRAM[] = QUARVEL_PROGRAM;
constexpr char CHECKED_PROGRAM[] = QUARVEL_CHECKED_PROGRAM;
constexpr char CLI_PROGRAM[] = QUARVEL_CLI_PROGRAM;

// The programs run without a display, as in CI.
TProgramRun RunToTheEnd(const std::string& program, const std::vector<std::string>& arguments) {
  // Only the display is switched off here; the exit code and both output streams come back in the
  // result for the tests to check.
  return RunProgram(program, arguments, {.withoutDisplay = true});
}

// The expected name is put together from the system environment's version and processor string, so
// it follows the machine the test runs on. It has no folder part and is therefore looked up in the
// current folder.
std::string FileName(const char* kind) {
  IHarnessEnvironment& system = SystemEnvironment();
  return std::string("PosEx_") + system.GetFormattedVersion() + "_" + kind + "_" + system.CpuString() + ".txt";
}

// The placement residue of an entry as a report line shows it.
char AlignmentDigit(const TCandidateEntry& entry) {
  // The remainder modulo 16 is the last hexadecimal digit of the address: a function at 0x401234
  // gives '4'. The address is the one in this test process, so comparing it with a program's
  // report requires both executables to place the function at the same residue.
  return "0123456789ABCDEF"[reinterpret_cast<std::uintptr_t>(entry.function) % 16];
}

// Splits at each tab and keeps empty fields, so a line with n tabs gives n + 1 fields: "a\t\tb"
// gives "a", "" and "b", and an empty line gives one empty field.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Every line ends with CR LF: no CR or LF stands alone.
bool AllLineEndsAreCrLf(const std::string& bytes) {
  // Each CR must be followed by LF and each LF preceded by CR. The position tests come first, so a
  // CR as the last byte or an LF as the first one fails without looking at a neighbour.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  // Empty contents fail here, and so does text after the last line end.
  return !bytes.empty() && bytes.back() == '\n';
}

// A fatal assertion in this helper leaves only the helper, not the calling test. The callers
// therefore assert the exact number of lines before they call it.
void ExpectHeaderLines(const std::vector<std::string>& lines, const char* kind, const char* program = "quarvel") {
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].front(), '[') << lines[0];
  // The search text starts at the bracket that closes the time stamp, so the time itself is not
  // compared. The version is written out and has to change together with the program's version.
  EXPECT_NE(lines[0].find(std::string("] Running \"") + program + "\" " + kind +
                          " version 1.6.4 with compiler settings: \""),
            std::string::npos)
      << lines[0];
  // Searching backwards from position 0 can match only at position 0, which makes this a test for
  // how the line starts.
  EXPECT_EQ(lines[1].rfind("OS: \"", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("\". CPU :\""), std::string::npos) << lines[1];
}

// Standard output ends its lines with LF alone, unlike the files with CR LF. Each line is searched
// for from the start of the output, so their order is not checked here.
void ExpectEchoed(const std::string& output, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) EXPECT_NE(output.find(line + "\n"), std::string::npos) << line;
}

class ProgramEndToEndTest : public ::testing::Test {
 protected:
  // The file names carry the processor class, as the program identifies it.
  static void SetUpTestSuite() { InitTarnwickCPUID(); }

  // GoogleTest builds a new fixture object for each test, so files left by one test cannot be seen
  // by the next.
  TemporaryFolder folder;
};

TEST_F(ProgramEndToEndTest, ValidateAllReplacesBothFilesByOneValidationBlockAndEnds) {
  // Both files are planted with old contents so that replacing can be told from appending:
  // afterwards the benchmark file must be gone and the validation file must hold exactly one
  // block.
  WriteBytes(FileName("Validation"), "an old block\r\n");
  WriteBytes(FileName("Benchmark"), "an old block\r\n");
  const TProgramRun run = RunToTheEnd(PROGRAM, {"/v", "-C"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(Exists(FileName("Benchmark")));
  ASSERT_TRUE(Exists(FileName("Validation")));

  const std::string bytes = ReadBytes(FileName("Validation"));
  EXPECT_TRUE(AllLineEndsAreCrLf(bytes));
  const std::vector<std::string> lines = SplitTextLines(bytes);
  const auto entries = CandidateEntries();
  // A block is two header lines, one line for each entry and an empty line that closes it, so 81
  // entries make 84 lines. The later indexing relies on this exact count.
  ASSERT_EQ(lines.size(), 2 + entries.size() + 1);
  ExpectHeaderLines(lines, "validation");
  std::vector<std::string> reportLines;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Report lines are expected in the order of the candidate table. They are also kept for
    // comparison with the echoed output and with the terminal program's lines.
    const std::string expected = entries[i].name + '\t' + AlignmentDigit(entries[i]) + "\tPassed";
    EXPECT_EQ(lines[2 + i], expected);
    reportLines.push_back(expected);
  }
  EXPECT_EQ(lines.back(), "");
  ExpectEchoed(run.out, reportLines);
  EXPECT_NE(run.out.find("Validate All Completed\n"), std::string::npos);

  // The terminal program, on every processor, gives the same verdict and
  // report line for every entry and appends the same block after it.
  const TProgramRun cli = RunToTheEnd(CLI_PROGRAM, {"validate", "--all", "--format", "json", "--cumulative"});
  EXPECT_EQ(cli.exitCode, 0);
  const nlohmann::json document = nlohmann::json::parse(cli.out);
  std::vector<std::string> cliLines;
  for (const nlohmann::json& entry : document["entries"]) {
    // The lines are collected in document order, so the comparison after the loop checks the order
    // and the number of entries as well as their text.
    cliLines.push_back(entry["report_line"]);
    EXPECT_EQ(entry["verdict"], "Passed") << entry["name"];
  }
  EXPECT_EQ(cliLines, reportLines);
  const std::string extended = ReadBytes(FileName("Validation"));
  EXPECT_TRUE(extended.starts_with(bytes)) << "the window's block stays as it was";
  EXPECT_TRUE(AllLineEndsAreCrLf(extended));
  // Cutting off the first block's bytes leaves just what the terminal program added. If the file
  // had become shorter than before, substr would throw and the test would fail.
  const std::vector<std::string> appended = SplitTextLines(extended.substr(bytes.size()));
  ASSERT_EQ(appended.size(), lines.size());
  ExpectHeaderLines(appended, "validation", "quarvel-cli");
  // The two header lines are left out because they carry the program's name and the time of the
  // run. Validation lines hold no timings, so the rest must be equal, including the closing empty
  // line.
  EXPECT_EQ(std::vector<std::string>(appended.begin() + 2, appended.end()),
            std::vector<std::string>(lines.begin() + 2, lines.end()));
}

TEST_F(ProgramEndToEndTest, BenchmarkAllWritesEveryCandidateSortedByTotalAndEnds) {
  const TProgramRun run = RunToTheEnd(PROGRAM, {"-b", "-v"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(Exists(FileName("Validation"))) << "-b with -v runs only the benchmarks";
  ASSERT_TRUE(Exists(FileName("Benchmark")));

  const std::string bytes = ReadBytes(FileName("Benchmark"));
  EXPECT_TRUE(AllLineEndsAreCrLf(bytes));
  const std::vector<std::string> lines = SplitTextLines(bytes);
  const auto entries = CandidateEntries();
  ASSERT_EQ(lines.size(), 2 + entries.size() + 1);
  ExpectHeaderLines(lines, "benchmark");
  EXPECT_EQ(lines.back(), "");

  std::set<std::string> names;
  // Starting at -1 lets a first total of 0 or more pass; equal totals in neighbouring lines pass
  // too.
  double previousTotal = -1;
  // Leaves out the two header lines and the closing empty line, so that each remaining line can be
  // split into fields.
  const std::vector<std::string> reportLines(lines.begin() + 2, lines.end() - 1);
  for (const std::string& line : reportLines) {
    const std::vector<std::string> fields = Fields(line);
    // The fields are the name, the alignment digit, two sub-scores and the total. The total is
    // last and is the key of the order.
    ASSERT_EQ(fields.size(), 5u) << line;
    names.insert(fields[0]);
    const double total = std::strtod(fields[4].c_str(), nullptr);
    EXPECT_GE(total, previousTotal) << "not sorted by total at " << line;
    previousTotal = total;
  }
  std::set<std::string> tableNames;
  for (const TCandidateEntry& entry : entries) tableNames.insert(entry.name);
  // Together with the line count checked above, equal sets mean that no entry is missing and none
  // is listed twice, as long as the names in the table are unique.
  EXPECT_EQ(names, tableNames);
  ExpectEchoed(run.out, reportLines);

  // The terminal program benchmarks the same 81 entries, orders them by the
  // same rule and appends its block in the window's form.
  const TProgramRun cli = RunToTheEnd(CLI_PROGRAM, {"bench", "--all", "--format", "json", "--cumulative"});
  EXPECT_EQ(cli.exitCode, 0);
  std::vector<std::string> cliLines;
  std::set<std::string> cliNames;
  double previousCliTotal = -1;
  const nlohmann::json document = nlohmann::json::parse(cli.out);
  for (const nlohmann::json& entry : document["entries"]) {
    cliLines.push_back(entry["report_line"]);
    cliNames.insert(entry["name"].get<std::string>());
    EXPECT_FALSE(entry["failed"]) << entry["name"];
    // The order is checked on the JSON number itself and not on the text of the report line.
    EXPECT_GE(entry["total"].get<double>(), previousCliTotal) << "not sorted by total at " << entry["name"];
    previousCliTotal = entry["total"].get<double>();
  }
  EXPECT_EQ(cliNames, tableNames);
  const std::string extended = ReadBytes(FileName("Benchmark"));
  EXPECT_TRUE(extended.starts_with(bytes));
  const std::vector<std::string> appended = SplitTextLines(extended.substr(bytes.size()));
  ASSERT_EQ(appended.size(), lines.size());
  ExpectHeaderLines(appended, "benchmark", "quarvel-cli");
  // Timings differ from run to run, so the appended lines are compared with the terminal program's
  // own JSON and not with the window's block. The closing empty line has no JSON entry and is
  // checked separately.
  EXPECT_EQ(std::vector<std::string>(appended.begin() + 2, appended.end() - 1), cliLines);
  EXPECT_EQ(appended.back(), "");
}

// One run against a result file name that is already taken by something that cannot be extended.
struct UnusableFileCase {
  const char* program;
  std::vector<std::string> arguments;
  const char* kind;  // "Validation" or "Benchmark"
  // Creates the obstacle under the given name and returns 0 on success, as the system calls behind
  // it do.
  int (*make)(const char* name);
  // The text expected after the file name in the error message, up to the end of that line.
  const char* reason;
};

int MakeFolder(const char* name) { return mkdir(name, 0755); }
// Opening a FIFO for writing normally blocks until a reader opens it, so a program that simply
// opened this one would hang instead of ending with a message.
int MakeFifo(const char* name) { return mkfifo(name, 0644); }
int LinkToNull(const char* name) { return symlink("/dev/null", name); }
// A relative link target is resolved from the folder of the link. No missing.txt exists there, so
// the link leads nowhere.
int LinkToNothing(const char* name) { return symlink("missing.txt", name); }

// A file the run could not extend is found before the run starts, so each
// of these ends in about a second, however long the run would take.
TEST_F(ProgramEndToEndTest, AFileThatCannotBeExtendedEndsTheRunWithExitCode1AndTheMessage) {
  // The cases cover runs with and without -C, both kinds of result file and both builds of the
  // window program.
  const UnusableFileCase cases[] = {
      {PROGRAM, {"-C", "-V"}, "Validation", MakeFolder, "Is a directory"},
      {CHECKED_PROGRAM, {"-C", "-V"}, "Validation", MakeFolder, "Is a directory"},
      {PROGRAM, {"-C", "-B"}, "Benchmark", MakeFifo, "Is a named pipe"},
      {PROGRAM, {"-V"}, "Validation", LinkToNull, "Is a symbolic link to a character device"},
      {PROGRAM, {"-B"}, "Benchmark", LinkToNothing, "Is a symbolic link to a missing file"},
  };
  for (const UnusableFileCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ": " + c.reason);
    // Each case gets its own folder, so the obstacle of the case before cannot show up in the
    // folder listing at the end.
    TemporaryFolder caseFolder;
    const std::string name = FileName(c.kind);
    ASSERT_EQ(c.make(name.c_str()), 0);
    // Taken before the run and compared afterwards, to show that the obstacle was neither replaced
    // nor altered.
    const std::string before = DescribeEntry(name);
    const TProgramRun run = RunToTheEnd(c.program, c.arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Quarvel: Cannot open file \"" + name + "\". " + c.reason + "\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(DescribeEntry(name), before);
    // The obstacle must stay the only entry. Opening a dangling link for writing with creation
    // allowed would create its target, and missing.txt would then appear here as a second entry.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{name});
  }
}

// Runs the program with --chart and the arguments: its exit code and what
// it wrote on standard error.
std::pair<int, std::string> RunChartSwitch(const std::string& arguments) {
  // The shell splits the arguments at blanks, so one string can hold several of them. Its
  // redirection empties error.txt at the start of each run, so messages of an earlier run are
  // never read again.
  const int status = std::system((std::string(PROGRAM) + " --chart " + arguments + " 2> error.txt").c_str());
  // The exit code is valid only after a normal end. Otherwise, also when system() itself fails and
  // returns -1, the result is -1, which matches none of the expected codes.
  return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes("error.txt"));
}

// Neither program ends on an argument that is no batch switch.
// "--chart" writes the chart of a result file without a window: exit code 0
// and the file; 2 and a message on standard error for a wrong input, 3 for
// a file that cannot be read.
TEST_F(ProgramEndToEndTest, ChartSwitchWritesTheChartOfAResultFile) {
  const std::string block = "[12/21/26 10:35:03] Running \"quarvel\" benchmark version 1.6.4 with compiler settings: "
                            "\"R- Q- O+\".\r\nOS: \"Debian\". CPU :\"x / y\".\r\n";
  WriteBytes("cumulative.txt", block + "PosEx_Vell_IA32_6_a\t0\t150\t160\t310\r\n\r\n" + block +
                                   "PosEx_Vell_IA32_6_b\t4\t150\t160\t310\r\nPosEx_RTLFixed\t0\t300\t300\t600\r\n\r\n");
  WriteBytes("validation.txt", "PosEx_RTLFixed\t0\tPassed\r\n");
  WriteBytes("broken.txt", "PosEx_RTLFixed\t0\t300\t300\t600\r\nthis is no report line\r\n");

  EXPECT_EQ(RunChartSwitch("cumulative.txt chart.png").first, 0);
  EXPECT_EQ(ReadBytes("chart.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(RunChartSwitch("cumulative.txt chart.svg").first, 0);
  const std::string svg = ReadBytes("chart.svg");
  EXPECT_NE(svg.find("<svg "), std::string::npos);
  EXPECT_NE(svg.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_NE(svg.find(">Vell_IA32_6</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">Vell_IA32_6_a"), std::string::npos) << "only the last block is drawn";
  EXPECT_NE(svg.find("block 2 of 2, 12/21/2026 10:35:03, CPU x / y"), std::string::npos)
      << "the subtitle, its year in four digits";

  // Another block, another view and size.
  EXPECT_EQ(RunChartSwitch("cumulative.txt first.png --block 1 --view sub-scores --size 800x600").first, 0);
  // A PNG gives its width and height as big-endian words from byte 16 on.
  const std::string png = ReadBytes("first.png");
  ASSERT_GT(png.size(), 24u);
  const auto word = [&png](std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  EXPECT_EQ(word(16), 800u);
  EXPECT_EQ(word(20), 600u);
  // The sub-scores as two panels, each with its own score axis; the
  // algorithms are named once, on the left.
  EXPECT_EQ(RunChartSwitch("cumulative.txt sub.svg --view sub-scores").first, 0);
  const std::string subScores = ReadBytes("sub.svg");
  for (const char* title : {">SubBench1 score</text>", ">SubBench2 score</text>", ">units of 1/880 s</text>"})
    EXPECT_NE(subScores.find(title), std::string::npos) << title;
  EXPECT_EQ(subScores.find(">total score"), std::string::npos) << "no totals axis";
  const std::size_t name = subScores.find(">Vell_IA32_6</text>");
  ASSERT_NE(name, std::string::npos);
  EXPECT_EQ(subScores.find(">Vell_IA32_6</text>", name + 1), std::string::npos);
  EXPECT_EQ(RunChartSwitch("cumulative.txt all.svg --block all").first, 0);
  // The last block against the one before, entry by entry.
  EXPECT_EQ(RunChartSwitch("cumulative.txt compare.svg --view compare").first, 0);
  const std::string compared = ReadBytes("compare.svg");
  for (const char* part : {"No entry ran in both blocks", "Only in the later block, not drawn: PosEx_Vell_IA32_6_b",
                           "Only in the earlier block, not drawn: PosEx_Vell_IA32_6_a"})
    EXPECT_NE(compared.find(part), std::string::npos) << part;
  EXPECT_NE(ReadBytes("all.svg").find("all 2 blocks"), std::string::npos);

  WriteBytes("bench.json", "{\"format_version\": 1, \"kind\": \"benchmark\", \"entries\": []}\n");
  WriteBytes("list.json", "[1, 2]\n");
  const struct {
    const char* arguments;
    const char* message;
    int exitCode = 2;
  } refused[] = {
      {"missing.txt chart.png", "Cannot open file \"missing.txt\"", 3},
      {".. chart.png", "Cannot open file \"..\"", 3},
      {"bench.json chart.png", "bench.json holds a bench result; quarvel --chart takes a benchmark report or a size sweep's results"},
      {"list.json chart.png", "\"list.json\" is a JSON document, which draws no chart"},
      {"validation.txt chart.png", "holds no benchmark results"},
      {"broken.txt chart.png", "Line 2 is no report line"},
      {"cumulative.txt chart.bmp", "must end in .png or .svg"},
      {"cumulative.txt", "Usage: quarvel --chart RESULTS_FILE OUTPUT.png|svg"},
      {"cumulative.txt chart.png --block 3", "The file holds 2 blocks: --block 3 names none"},
      {"cumulative.txt chart.png --block 0", "--block counts from 1"},
      {"cumulative.txt chart.png --view pie", "--view is totals, sub-scores or compare"},
      {"cumulative.txt chart.png --view compare --block 1", "--view compare needs two blocks"},
      {"cumulative.txt chart.png --against 1", "--against belongs to --view compare"},
      {"cumulative.txt chart.png --size 10x10", "--size 10x10 is too small for a chart whose every label is whole: at least 600x400"},
      {"cumulative.txt chart.png --size 599x400", "at least 600x400"},
      {"cumulative.txt chart.png --size 600x10001", "--size takes sides of at most 10000 pixels"},
      {"cumulative.txt chart.png --colour red", "unknown option \"--colour\""},
  };
  for (const auto& row : refused) {
    const auto [exitCode, error] = RunChartSwitch(row.arguments);
    EXPECT_EQ(exitCode, row.exitCode) << row.arguments;
    EXPECT_NE(error.find(row.message), std::string::npos) << row.arguments << ": " << error;
  }
}

// A size sweep's JSON draws its lines for a kind and state; a name of
// neither, or a sweep without such figures, is refused with the reason.
TEST_F(ProgramEndToEndTest, ChartSwitchDrawsASizeSweep) {
  // Both series have figures only for at_end patterns and cold texts, so any other combination has
  // nothing to draw.
  WriteBytes("sweep.json", SweepResultsJson({{"read bandwidth (AVX2 loads)", "read_bandwidth",
                                               {{16, "at_end", "cold", 1}, {4096, "at_end", "cold", 17}}},
                                              {"glibc memmem", "peer", {{4096, "at_end", "cold", 3}}}}));
  EXPECT_EQ(RunChartSwitch("sweep.json sweep.svg at_end cold").first, 0);
  const std::string svg = ReadBytes("sweep.svg");
  // Sizes are labelled in binary units: 4096 bytes become 4 KiB, while 16 stays in bytes.
  for (const char* text : {">4 KiB</text>", ">16 B</text>", ">glibc memmem</text>", "at_end patterns, cold texts"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;

  // Without further words the chart is of first_absent patterns and warm texts, which this sweep
  // lacks. The words are read by position, so a lone "warm" is taken as a pattern kind although it
  // names a state.
  const struct {
    const char* arguments;
    const char* message;
  } refused[] = {
      {"sweep.json sweep.png", "no figures for first_absent texts in the warm state"},
      {"sweep.json sweep.png at_end hot", "unknown state \"hot\""},
      {"sweep.json sweep.png warm", "unknown pattern kind \"warm\""},
  };
  for (const auto& row : refused) {
    const auto [exitCode, error] = RunChartSwitch(row.arguments);
    EXPECT_EQ(exitCode, 2) << row.arguments;
    EXPECT_NE(error.find(row.message), std::string::npos) << row.arguments << ": " << error;
  }
}

TEST_F(ProgramEndToEndTest, AnyOtherArgumentLeavesTheWindowOpen) {
  for (const char* program : {PROGRAM, CHECKED_PROGRAM}) {
    SCOPED_TRACE(program);
    // Returns the process id without waiting for the end, so the test has to end and collect the
    // child itself.
    const pid_t child = StartProgram(program, {"-x"}, {.withoutDisplay = true});
    // Gives the program time to end by itself; a shorter wait could take a slow start for an open
    // window.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int status = 0;
    // With WNOHANG the call returns 0 while the child is still running and its process id once it
    // has ended.
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the program ended";
    // SIGKILL cannot be caught or ignored, so the blocking wait that follows returns and leaves no
    // zombie process behind.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  // An argument that is no batch switch must not start a run either, so neither program may have
  // written a file.
  EXPECT_TRUE(FolderEntries().empty());
}

// The checked program ends with its leak check: a window closed as a user
// closes it must leave nothing of the program's own behind, and the
// libraries Qt loads must not turn a clean end into exit code 1.
TEST_F(ProgramEndToEndTest, TheCheckedWindowClosedByItsUserEndsWithExitCode0) {
  const VirtualScreen screen;
  if (!screen.Available()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const pid_t child = StartProgram(CHECKED_PROGRAM, {}, {.display = screen.Display()});
  // Generous limits: a checked build starts slowly on a loaded machine.
  const bool closed = screen.CloseWindowsOf(child, std::chrono::seconds(180));
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(closed) << "the window never showed";
  ASSERT_NE(ended, 0) << "the program did not end after its window was closed";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 is the leak check's report";
}

}  // namespace
}  // namespace quarvel::testing
