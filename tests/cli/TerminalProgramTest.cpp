// quarvel-cli run as a script runs it: arguments in, results on standard
// output, messages on standard error, an exit code. The plain suite runs
// the plain program, the checked suite the checked one; each runs in an
// empty folder and on small selections (whole-table runs are in the
// program tests).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "candidates/CandidateTable.h"
#include "harness/CandidateUnderTest.h"
#include "harness/ValidationTestTable.h"
#include "support/CsvReader.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

namespace quarvel::testing {
namespace {

#ifdef QUARVEL_CHECKED_BUILD
// The program paths come in as macros, a separate pair for each build, so the tests below need no
// build switch of their own. PLANTED is a second program whose table also holds deliberately
// broken candidates; the tests use it where a failing entry has to be shown.
constexpr char PROGRAM[] = QUARVEL_CLI_CHECKED;
constexpr char PLANTED[] = QUARVEL_CLI_PLANTED_CHECKED;
#else
constexpr char PROGRAM[] = QUARVEL_CLI;
constexpr char PLANTED[] = QUARVEL_CLI_PLANTED;
#endif

// Expected names are read from the table linked into this test, so adding an entry to the table
// changes both sides of a comparison and needs no edit here.
std::vector<std::string> TableNames() {
  std::vector<std::string> names;
  for (const TCandidateEntry& entry : CandidateEntries()) names.push_back(entry.name);
  return names;
}

// Turns the table's digit into a one-character string, the form in which the JSON and the report
// lines carry it. A name that is not in the table gives an empty string, which equals no digit, so
// a comparison against it fails instead of passing by chance.
std::string DigitOf(const std::string& name) {
  for (const TCandidateEntry& entry : CandidateEntries())
    if (entry.name == name) return std::string(1, AlignmentDigit(entry.function));
  return {};
}

// The first newline must also be the last character: "a\n" passes, "a\nb\n" fails because the
// first newline is at 1 and not at 3. The empty check has to stand first, since back() on an empty
// string is undefined.
bool IsOneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

class TerminalProgramTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so a test gets a folder of its own and
  // sees no files another one wrote. The tests name files by bare relative names, both to the
  // helpers and to the program.
  TemporaryFolder folder;
};

TEST_F(TerminalProgramTest, ListGivesEveryEntryInTableOrderInAllThreeForms) {
  const TProgramRun json = RunProgram(PROGRAM, {"list", "--format", "json"});
  // The exit code is asserted before the output is parsed: the JSON parser throws on text that is
  // not JSON, which would hide the message the program wrote.
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.err, "");
  const nlohmann::json document = nlohmann::json::parse(json.out);
  EXPECT_EQ(document["format_version"], 1);
  EXPECT_EQ(document["kind"], "list");
  for (const char* key : {"program", "version", "processor_class", "os", "cpu", "compiler", "compiler_settings",
                          "date_time"})
    EXPECT_TRUE(document["context"][key].is_string()) << key;
  // The version is written out here and again in the --version test; both have to change when the
  // program's version does.
  EXPECT_EQ(document["context"]["version"], "1.6.4");
  std::vector<std::string> names;
  for (const nlohmann::json& entry : document["entries"]) {
    names.push_back(entry["name"]);
    EXPECT_EQ(entry["alignment_digit"], DigitOf(entry["name"]));
    // The name has just been pushed, so size() - 1 is this entry's position: 1 - 1 = 0 for the
    // first. The index therefore has to count from 0 without gaps.
    EXPECT_EQ(entry["index"], names.size() - 1);
  }
  EXPECT_EQ(names, TableNames());
  // These lines pin the first places of the table itself: the reference at index 0 and copy b of a
  // Vell IA32 entry at index 2. Putting an entry in front of them makes them fail even if the
  // program is right.
  EXPECT_EQ(document["entries"][0]["kind"], "reference");
  EXPECT_EQ(document["entries"][2]["family"], "Vell");
  EXPECT_EQ(document["entries"][2]["kind"], "IA32");
  EXPECT_EQ(document["entries"][2]["copy"], "b");

  const TProgramRun csv = RunProgram(PROGRAM, {"list", "--format", "csv"});
  ASSERT_EQ(csv.exitCode, 0);
  const CsvRows rows = ReadCsv(csv.out);
  // One header row and one row per entry. The size is asserted, not just expected, because the
  // lines below index into rows.
  ASSERT_EQ(rows.size(), 1 + names.size());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"index", "name", "family", "kind", "number", "copy",
                                               "alignment_digit"}));
  // Column 1 is the name, as the header row just checked says, and row 0 is that header, hence the
  // offset of 1.
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(rows[1 + i][1], names[i]);

  const TProgramRun text = RunProgram(PROGRAM, {"list"});
  ASSERT_EQ(text.exitCode, 0);
  EXPECT_TRUE(text.out.starts_with("index  name")) << text.out;
  // The text form is held to one header line and one line per entry, with no summary line after
  // them. The cast matches the signed type std::count returns.
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), static_cast<long>(1 + names.size()));
}

TEST_F(TerminalProgramTest, GlobsAndNamesSelectEntriesInTableOrder) {
  // PosEx_RTLFixed is asked for last although it stands first in the table, so a program that
  // answered in the order of its arguments would fail the comparison below.
  const TProgramRun run = RunProgram(PROGRAM, {"list", "--format", "csv", "PosEx_Vell_IA32_6_c", "PosEx_Tarq_*_a", "PosEx_RTLFixed"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> expected;
  // The selection is worked out again without a glob matcher: PosEx_Tarq_*_a becomes a prefix and
  // a suffix test. Walking the table gives the expected names in table order.
  for (const std::string& name : TableNames())
    if (name == "PosEx_RTLFixed" || name == "PosEx_Vell_IA32_6_c" ||
        (name.starts_with("PosEx_Tarq_") && name.ends_with("_a")))
      expected.push_back(name);
  std::vector<std::string> names;
  for (const auto& row : ReadCsv(run.out)) names.push_back(row[1]);
  // The loop also took the header row, so the first name is the column title "name" and has to go
  // before the comparison.
  names.erase(names.begin());
  EXPECT_EQ(names, expected);
  // The two plain names account for two matches, so more than three means the glob itself found at
  // least two entries. Without this a glob that matched nothing on both sides could still compare
  // equal.
  EXPECT_GT(expected.size(), 3u);
}

// Bad input as a new user types it: one line on standard error naming the
// problem, nothing on standard output, the right exit code, no file left.
TEST_F(TerminalProgramTest, BadInputGetsOneLineAndItsExitCode) {
  // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit number. The rows below try the
  // number one above it, a negative one and a hexadecimal one, and bench and fuzz have to answer
  // in the same words.
  constexpr char SEED_RANGE[] = "--seed takes a whole number from 0 to 18446744073709551615, such as 42";
  // This file serves two rows: as a folder in an --output path, where opening fails (exit code 3),
  // and as a saved case for --replay, where the file can be read but its contents are no case
  // (exit code 2).
  WriteBytes("a-file", "not a folder");
  // One hexadecimal digit cannot make a byte, so "6" is the mistake here. The placement is given
  // in full so that the complaint cannot be the one about a missing placement, which the next file
  // is for.
  WriteBytes("bad-case.json", R"({"pattern_hex": "6", "text_hex": "61", "offset": 1, "placement": {
      "same_pointer": false,
      "pattern": {"form": "counted", "edge": "inside", "residue": 0, "terminator": 0, "ref_count": -1},
      "text": {"form": "counted", "edge": "inside", "residue": 0, "terminator": 0, "ref_count": -1}}})");
  WriteBytes("no-placement.json", R"({"pattern_hex": "61", "text_hex": "61", "offset": 1})");
  // The text stops inside a key, as a file cut short would, so this must fail as JSON before its
  // fields are looked at.
  WriteBytes("half-a-case.json", R"({"pattern_hex": "61", "text_)");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;  // a part of the one line
  };
  // Exit code 2 stands for a command line or file contents the program refuses, 3 for a file it
  // cannot open or create. The program checks several things, so a row's message also fixes which
  // check speaks first: a.json and b.json are not in the folder, yet the ratio is what gets
  // refused. The range 17 to 63 fails because it falls between two neighbouring sweep sizes, 16
  // and 64.
  const Case cases[] = {
      {{"frobnicate"}, 2, "unknown subcommand 'frobnicate'"},
      {{}, 2, "subcommand is required"},
      {{"list", "--colour"}, 2, "--colour"},
      {{"validate", "PosEx_Nope_*"}, 2, "no entry matches 'PosEx_Nope_*'"},
      {{"bench", "PosEx_RTLFixed", "PosEx_Zzz"}, 2, "no entry matches 'PosEx_Zzz'"},
      {{"list", "--format", "xml"}, 2, "xml"},
      {{"validate", "--jobs", "0", "PosEx_RTLFixed"}, 2, "--jobs"},
      {{"validate", "--cumulative", "PosEx_RTLFixed"}, 2, "--cumulative needs the whole table"},
      {{"list", "--all", "PosEx_RTLFixed"}, 2, "--all"},
      {{"bench", "--sweep", "--min-size", "17", "--max-size", "63", "PosEx_RTLFixed"}, 2, "no text size of the sweep"},
      {{"bench", "--sweep", "--max-size", "4G", "PosEx_RTLFixed"}, 2, "--max-size takes a size in bytes"},
      {{"bench", "--sweep", "--peer", "grep", "PosEx_RTLFixed"}, 2, "--peer"},
      {{"list", "--output", "no-such-folder/list.txt"}, 3, "no-such-folder/list.txt"},
      {{"list", "--output", "a-file/list.txt"}, 3, "a-file/list.txt"},
      {{"fuzz", "--time", "1", "--cases", "5", "PosEx_RTLFixed"}, 2, "excludes"},
      {{"fuzz", "--replay", "no-such-case.json"}, 3, "no-such-case.json"},
      {{"fuzz", "--replay", "a-file"}, 2, "the saved case names no entry"},
      {{"fuzz", "--replay", "half-a-case.json"}, 2, "half-a-case.json is not valid JSON"},
      {{"fuzz", "--replay", "bad-case.json"}, 2, "the saved case \"pattern_hex\" is not hexadecimal"},
      {{"fuzz", "--replay", "no-placement.json"}, 2, "the saved case has no \"placement\""},
      {{"fuzz", "--cases", "1", "--output", "no-such-folder/f.json", "PosEx_RTLFixed"}, 3, "no-such-folder/f.json"},
      {{"--parse-only", "bench", "--repetitions", "0"}, 2, "--repetitions"},
      {{"--parse-only", "list", "--colour"}, 2, "--colour"},
      {{"--parse-only", "frobnicate"}, 2, "unknown subcommand 'frobnicate'"},
      {{"--parse-only"}, 2, "subcommand is required"},
      {{"list", "--exclude", "PosEx_Zzz*"}, 2, "--exclude: no entry matches 'PosEx_Zzz*'"},
      {{"compare", "-", "-"}, 2, "standard input ('-') once only"},
      // A number outside its option's type is refused in words, the same in
      // every command: never wrapped, clamped, read as hexadecimal, or run.
      {{"bench", "--timeout", "nan", "--candidate", "x.so"}, 2, "--timeout takes a number of seconds from 0.001"},
      {{"bench", "--seed", "18446744073709551616", "--repetitions", "2", "PosEx_RTLFixed"}, 2, SEED_RANGE},
      {{"bench", "--seed", "-1", "--repetitions", "2", "PosEx_RTLFixed"}, 2, SEED_RANGE},
      {{"fuzz", "--seed", "-1", "--cases", "1", "PosEx_RTLFixed"}, 2, SEED_RANGE},
      {{"fuzz", "--seed", "0x10", "--cases", "1", "PosEx_RTLFixed"}, 2, SEED_RANGE},
      {{"fuzz", "--cases", "99999999999999999999999", "PosEx_RTLFixed"}, 2, "--cases takes a whole number of cases"},
      {{"--parse-only", "fuzz", "--cases", "99999999999999999999999"}, 2, "--cases takes a whole number of cases"},
      {{"fuzz", "--time", "nan", "PosEx_RTLFixed"}, 2, "--time takes a number of seconds"},
      {{"fuzz", "--jobs", "1e3", "--cases", "1", "PosEx_RTLFixed"}, 2, "--jobs takes a whole number of threads"},
      {{"validate", "--jobs", "1000000000000000000000", "PosEx_RTLFixed"}, 2, "from 1 to 4096"},
      {{"bench", "--sweep", "--batch", "nan", "PosEx_RTLFixed"}, 2, "--batch takes a number of seconds"},
      {{"bench", "--precision", "0.0001", "--max-time", "nan", "PosEx_RTLFixed"}, 2, "--max-time takes a number"},
      {{"bench", "--precision", "nan", "PosEx_RTLFixed"}, 2, "--precision takes a fraction from 0.0001 to 1"},
      {{"bench", "--precision", "inf", "PosEx_RTLFixed"}, 2, "--precision takes a fraction from 0.0001 to 1"},
      {{"bench", "--repetitions", "1e400", "PosEx_RTLFixed"}, 2, "--repetitions takes a whole number from 1"},
      {{"compare", "--fail-above", "nan", "a.json", "b.json"}, 2, "--fail-above takes a ratio above 1, such as 1.03"},
      {{"compare", "--fail-above", "0.97", "a.json", "b.json"}, 2, "--fail-above takes a ratio above 1"},
      {{"bench", "--sweep", "--cold-memory", "0", "PosEx_RTLFixed"}, 2, "--cold-memory takes a size"},
      {{"bench", "--sweep", "--cold-memory", "1K", "PosEx_RTLFixed"}, 2, "is no more than the last-level cache"},
      {{"bench", "--sweep", "--min-size", "99999999999999999999M", "PosEx_RTLFixed"}, 2, "--min-size takes a size"},
      // An option that means nothing without another is refused, not left
      // out of the run without a word.
      {{"bench", "--peer", "memmem", "PosEx_RTLFixed"}, 2, "--peer means nothing without --sweep"},
      {{"bench", "--min-size", "64", "PosEx_RTLFixed"}, 2, "--min-size means nothing without --sweep"},
      {{"bench", "--batch", "0.01", "PosEx_RTLFixed"}, 2, "--batch means nothing without --sweep"},
      {{"bench", "--seed", "5", "PosEx_RTLFixed"}, 2, "--seed means nothing without --repetitions above 1"},
      {{"bench", "--clock", "wall", "PosEx_RTLFixed"}, 2, "--clock means nothing without --repetitions above 1"},
      {{"bench", "--max-time", "10", "--repetitions", "2", "PosEx_RTLFixed"}, 2,
       "--max-time means nothing without --precision"},
      {{"fuzz", "--replay", "bad-case.json", "--seed", "3"}, 2, "--seed means nothing with --replay"},
      // Exclusions that leave no entry would run nothing and pass.
      {{"validate", "PosEx_RTLFixed", "--exclude", "PosEx_*"}, 2, "--exclude leaves no entry in the selection"},
      {{"fuzz", "--cases", "1", "--exclude", "*"}, 2, "--exclude leaves no entry in the selection"},
  };
  // Each row is a run of its own. The checks are EXPECT and not ASSERT, so one wrong row does not
  // stop the rows after it, and the joined arguments in the trace tell which row failed.
  for (const Case& bad : cases) {
    std::string shown;
    for (const std::string& argument : bad.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    const TProgramRun run = RunProgram(PROGRAM, bad.arguments);
    EXPECT_EQ(run.exitCode, bad.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    // The limit counts the newline too. It keeps a message from growing into a usage text, which a
    // check for one line alone would not catch if it were long.
    EXPECT_LT(run.err.size(), 200u) << "a line a person reads";
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.starts_with("quarvel-cli: ")) << run.err;
  }
  // The folder is looked at once after all rows, so a file left by any of them shows here. The
  // comparison depends on order: a new input file written above has to be added at its
  // alphabetical place.
  EXPECT_EQ(FolderEntries(),
            (std::vector<std::string>{"a-file", "bad-case.json", "half-a-case.json", "no-placement.json"}))
      << "no output file, whole or partial";
  // The system's reason is named too.
  const TProgramRun missing = RunProgram(PROGRAM, {"list", "--output", "no-such-folder/list.txt"});
  // This is the C library's wording for ENOENT. The table above checks just the path, so the
  // reason gets a check of its own.
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

// --parse-only checks a command line as the subcommand's parser does and runs
// nothing: no output, no file, not even for a command that would fail when
// run (a library that does not exist, result files that are not there). A
// command line the parser refuses is bad input like any other (above).
TEST_F(TerminalProgramTest, ParseOnlyChecksTheCommandLineAndRunsNothing) {
  // These lines parse but would leave a trace or fail if run: today.json would be written, and
  // not-built.so and yesterday.json do not exist. The --cumulative line names no entry, since with
  // a selection it is refused as in the test above.
  const std::vector<std::string> valid[] = {
      {"--parse-only", "validate", "--all", "--jobs", "1"},
      {"--parse-only", "bench", "--repetitions", "15", "--format", "json", "--output", "today.json"},
      {"--parse-only", "validate", "--candidate", "./not-built.so", "--cumulative"},
      {"--parse-only", "compare", "yesterday.json", "today.json"},
  };
  for (const std::vector<std::string>& arguments : valid) {
    // Element 0 is --parse-only in each line, so element 1 is the subcommand.
    SCOPED_TRACE(arguments[1]);
    const TProgramRun run = RunProgram(PROGRAM, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The two streams joined are empty exactly when both are, so one comparison covers both and
    // prints whatever was written.
    EXPECT_EQ(run.out + run.err, "");
  }
  // The folder started empty and this test writes nothing itself, so any entry must come from the
  // program, such as the today.json named above.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{}) << "nothing written";
}

// What a user of other terminal programs expects: --version names the
// program, --exclude narrows a selection, "-" reads standard input, and a
// terminal that knows no control sequences gets none.
TEST_F(TerminalProgramTest, VersionExcludeStandardInputAndADumbTerminal) {
  const TProgramRun version = RunProgram(PROGRAM, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "quarvel-cli 1.6.4\n");

  // The ? matches the four copies a to d. "*_b" takes away b and the second --exclude takes away
  // d, which leaves a and c: two rows and the header make three. Giving --exclude twice has to add
  // up, not replace the first.
  const TProgramRun excluded = RunProgram(PROGRAM, {"list", "--format", "csv", "PosEx_Pirl_SSE2_1_?", "--exclude",
                                             "*_b", "--exclude", "PosEx_Pirl_SSE2_1_d"});
  ASSERT_EQ(excluded.exitCode, 0) << excluded.err;
  const auto rows = ReadCsv(excluded.out);
  ASSERT_EQ(rows.size(), 3u) << excluded.out;
  EXPECT_EQ(rows[1][1], "PosEx_Pirl_SSE2_1_a");
  EXPECT_EQ(rows[2][1], "PosEx_Pirl_SSE2_1_c");

  const TProgramRun bench = RunProgram(PROGRAM, {"bench", "--quiet", "--format", "json", "PosEx_RTLFixed"});
  ASSERT_EQ(bench.exitCode, 0) << bench.err;
  // The same result is used as the file and as standard input. Comparing a run with itself must
  // give a ratio of 1 whatever the timings were, so the check does not depend on the machine's
  // speed.
  WriteBytes("bench.json", bench.out);
  const TProgramRun compared =
      RunProgram(PROGRAM, {"compare", "bench.json", "-", "--format", "json"}, {.input = "bench.json"});
  ASSERT_EQ(compared.exitCode, 0) << compared.err;
  const nlohmann::json comparison = nlohmann::json::parse(compared.out);
  EXPECT_EQ(comparison["context"]["compared_files"][1]["file"], "standard input");
  EXPECT_DOUBLE_EQ(comparison["entries"][0]["files"][1]["ratio"].get<double>(), 1.0);

  const char* const term = getenv("TERM");
  // The value is copied because setenv may overwrite or release the string getenv pointed to.
  // After this the pointer is used just to tell whether TERM was set at all.
  const std::string savedTerm = term ? term : "";
  setenv("TERM", "dumb", 1);
  const TProgramRun dumb =
      RunProgram(PROGRAM, {"validate", "--jobs", "1", "PosEx_Pirl_SSE2_1_a"}, {.errorsToTerminal = true});
  // TERM is changed in the test's own process, so it is put back before the first ASSERT: a
  // failing ASSERT leaves the function and later tests would run with the dumb terminal. A
  // variable that was not set is removed again, not left empty.
  if (term) setenv("TERM", savedTerm.c_str(), 1); else unsetenv("TERM");
  ASSERT_EQ(dumb.exitCode, 0);
  EXPECT_NE(dumb.err.find("validating entry 1 of 1"), std::string::npos) << dumb.err;
  // Terminal control sequences begin with the escape character, octal 33, so its absence rules
  // them all out. The line before makes sure that progress was shown, as an empty output would
  // pass this check too.
  EXPECT_EQ(dumb.err.find('\033'), std::string::npos) << dumb.err;
}

TEST_F(TerminalProgramTest, OutputFileReplacesAnOldOneAndLeavesStandardOutputEmpty) {
  WriteBytes("names.csv", "old contents\n");
  const TProgramRun run = RunProgram(PROGRAM, {"list", "--format", "csv", "--output", "names.csv", "PosEx_RTLFixed"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The whole file is compared byte for byte, so text left from the old file or appended to it
  // would fail. Lines end in CRLF, and the reference has no number or copy, which leaves two empty
  // fields before its digit.
  EXPECT_EQ(ReadBytes("names.csv"), "index,name,family,kind,number,copy,alignment_digit\r\n"
                                    "0,PosEx_RTLFixed,RTL,reference,,,0\r\n");
  // A usage error writes nothing, so the old file stays.
  const TProgramRun bad = RunProgram(PROGRAM, {"list", "--output", "names.csv", "PosEx_Nope"});
  // The selection is refused although the --output path is good, and the old contents must
  // survive. Opening the file for writing before the selection is checked would empty it and break
  // the next line.
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(ReadBytes("names.csv").starts_with("index,name"));
}

TEST_F(TerminalProgramTest, ValidatePassingEntriesEndsWithZeroInEachForm) {
  // The glob gives copies a to d and the plain name one more, which is where the five entries and
  // the six CSV rows below come from.
  const std::vector<std::string> selection = {"PosEx_Pirl_SSE2_1_?", "PosEx_Pirl_SSE_1_a"};
  // The value of --format has to stay at index 2: the CSV and text runs below reuse this vector
  // and overwrite that element.
  std::vector<std::string> arguments = {"validate", "--format", "json"};
  arguments.insert(arguments.end(), selection.begin(), selection.end());
  const TProgramRun json = RunProgram(PROGRAM, arguments);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.err, "") << "no progress when standard error is no terminal";
  const nlohmann::json document = nlohmann::json::parse(json.out);
  EXPECT_EQ(document["kind"], "validation");
  ASSERT_EQ(document["entries"].size(), 5u);
  for (const nlohmann::json& entry : document["entries"]) {
    const std::string name = entry["name"];
    EXPECT_EQ(entry["verdict"], "Passed") << name;
    EXPECT_TRUE(entry["failure"].is_null());
    // The report line is the name, the digit and the verdict with tabs between them, and nothing
    // after the verdict when an entry passes.
    EXPECT_EQ(entry["report_line"], name + "\t" + DigitOf(name) + "\tPassed");
  }

  arguments[2] = "csv";
  // The option is added after the names, so this also shows that options may follow a selection.
  // It stays in the vector for the text run.
  arguments.push_back("--jobs");
  arguments.push_back("1");
  const TProgramRun csv = RunProgram(PROGRAM, arguments);
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  const CsvRows rows = ReadCsv(csv.out);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0][3], "verdict");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].size(), rows[0].size());
    // The JSON run left the number of threads to the program and this one uses a single thread;
    // the entries must come in the same order in both. Row i is entry i - 1 because of the header.
    EXPECT_EQ(rows[i][1], document["entries"][i - 1]["name"]);
    EXPECT_EQ(rows[i][3], "Passed");
  }

  arguments[2] = "text";
  const TProgramRun text = RunProgram(PROGRAM, arguments);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // The run of spaces is part of the check: it is the padding of the table's columns, so a change
  // of column width has to be made here too.
  EXPECT_NE(text.out.find("PosEx_Pirl_SSE_1_a   0      Passed"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("5 passed, 0 failed of 5"), std::string::npos) << text.out;
}

// A repeated run of the program itself times its rounds in blocks, each in a
// fresh process of the program, and says so; --seed repeats the orders, the
// timings of every block come back into one run.
TEST_F(TerminalProgramTest, RepeatedRoundsRunInBlocksOfFreshProcesses) {
  const TProgramRun run = RunProgram(PROGRAM, {"bench", "PosEx_Vell_IA32_6_a", "PosEx_Tarq_IA32_3_a", "--repetitions",
                                               "5", "--seed", "4", "--quiet", "--format", "json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json document = nlohmann::json::parse(run.out);
  const nlohmann::json& context = document["context"];
  EXPECT_EQ(context["repetitions"], 5);
  // Five rounds at two per block need three blocks, the last with one round. rounds_per_block is
  // the size of a full block, so 3 times 2 is more than the rounds that were run.
  EXPECT_EQ(context["interval"],
            (nlohmann::json{{"kind", "blocks in fresh processes"}, {"blocks", 3}, {"rounds_per_block", 2}}));
  ASSERT_EQ(document["entries"].size(), 2u);
  for (const nlohmann::json& entry : document["entries"]) {
    SCOPED_TRACE(entry["name"].get<std::string>());
    // A sample per round, not per block, has to come back from the child processes. A block whose
    // timings were lost would leave three or four samples here.
    EXPECT_EQ(entry["samples"]["ratio"].size(), 5u) << "2 + 2 + 1 rounds";
    const nlohmann::json& ratio = entry["ratio_to_baseline"];
    // The comparisons are strict: the interval must have some width on both sides of the median.
    // The sweep test below allows equality instead.
    EXPECT_LT(ratio["interval_low"].get<double>(), ratio["median"].get<double>());
    EXPECT_GT(ratio["interval_high"].get<double>(), ratio["median"].get<double>());
    EXPECT_DOUBLE_EQ(ratio["interval_coverage"].get<double>(), 0.95);
  }
}

// A planted broken candidate: its test number and input, both results, the
// window's message, exit code 1; the entries around it still pass. The
// planted entries follow the table's.
TEST_F(TerminalProgramTest, APlantedFailingCandidateShowsItsTestAndInputAndEndsWithOne) {
  // The planted names are given in the reverse of the order expected below, and the table's own
  // entry comes last but is expected first. Exit code 1 means that an entry failed, as opposed to
  // 2 and 3 for input the program refuses.
  const TProgramRun json = RunProgram(PLANTED, {"validate", "--format", "json", "TrapsOnEmptiedPattern", "CaseInsensitive",
                                         "NegativeOffsetAsOne", "PosEx_Pirl_SSE2_1_a"});
  ASSERT_EQ(json.exitCode, 1) << json.err;
  const nlohmann::json entries = nlohmann::json::parse(json.out)["entries"];
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0]["name"], "PosEx_Pirl_SSE2_1_a");
  EXPECT_EQ(entries[0]["verdict"], "Passed");
  EXPECT_EQ(entries[1]["name"], "NegativeOffsetAsOne");
  EXPECT_EQ(entries[1]["failure"]["test"], 1);
  EXPECT_EQ(entries[1]["failure"]["offset"], -22);
  EXPECT_EQ(entries[1]["failure"]["returned"], 9);
  // "A" does not occur in "a", so the right answer is 0; a search that ignores case finds it at
  // position 1. Positions count from 1, which leaves 0 free to mean not found.
  const nlohmann::json& caseless = entries[2];
  EXPECT_EQ(caseless["name"], "CaseInsensitive");
  EXPECT_EQ(caseless["verdict"], "Failed");
  EXPECT_EQ(caseless["failure"]["test"], 2);
  EXPECT_EQ(caseless["failure"]["pattern"], "A");
  EXPECT_EQ(caseless["failure"]["text"], "a");
  EXPECT_EQ(caseless["failure"]["offset"], 1);
  EXPECT_EQ(caseless["failure"]["expected"], 0);
  EXPECT_EQ(caseless["failure"]["returned"], 1);
  EXPECT_EQ(caseless["failure"]["reason"], "wrong result");
  EXPECT_EQ(caseless["failure"]["message"], "Function failed in Validate2 SubString: A String: a Offset: 1");
  EXPECT_EQ(entries[3]["name"], "TrapsOnEmptiedPattern");
  EXPECT_EQ(entries[3]["failure"]["test"], 8);
  // The result must be null and not 0, because 0 is a real answer (not found) and would read as if
  // the candidate had returned.
  EXPECT_TRUE(entries[3]["failure"]["returned"].is_null()) << "a fault returns nothing";
  EXPECT_EQ(entries[3]["failure"]["reason"], "fault: signal 4 (SIGILL)");

  const TProgramRun text = RunProgram(PLANTED, {"validate", "CaseInsensitive", "PositionInAByte"});
  EXPECT_EQ(text.exitCode, 1);
  // In test 12 the text is 256 bytes that start ff fe fd, and the zero byte is expected at
  // position 256. A position kept in one byte wraps there: 256 modulo 256 is 0, the value shown as
  // returned. Unprintable bytes are written as \x escapes.
  for (const char* shown : {"CaseInsensitive", "Failed", "test 2: wrong result", "pattern: \"A\" (1 byte)",
                            "offset 1, expected 0, returned 1", "test 12: wrong result",
                            "pattern: \"\\x00\" (1 byte)", "\"\\xff\\xfe\\xfd", "(256 bytes)",
                            "offset 1, expected 256, returned 0", "0 passed, 2 failed of 2"})
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown << "\n" << text.out;

  const TProgramRun csv = RunProgram(PLANTED, {"validate", "--format", "csv", "--jobs", "2", "PositionInAByte", "PosEx_Pirl_SSE2_1_b"});
  EXPECT_EQ(csv.exitCode, 1);
  const CsvRows rows = ReadCsv(csv.out);
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::string> header = rows[0];
  // Looks a column up by its title, so new columns do not disturb the checks below. The title must
  // be in the header: for one that is not, find gives the end and the index would lie one past the
  // last column.
  auto column = [&](const char* name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  EXPECT_EQ(rows[1][column("name")], "PosEx_Pirl_SSE2_1_b") << "table order";
  EXPECT_EQ(rows[1][column("verdict")], "Passed");
  EXPECT_EQ(rows[2][column("verdict")], "Failed");
  EXPECT_EQ(rows[2][column("failed_test")], "12");
  EXPECT_EQ(rows[2][column("expected")], "256");
  EXPECT_EQ(rows[2][column("pattern_hex")], "00");
  // 256 bytes at two hexadecimal digits each make 512 characters, so the CSV carries the text in
  // full.
  EXPECT_EQ(rows[2][column("text_hex")].size(), 512u);
  EXPECT_TRUE(rows[2][column("text_hex")].starts_with("fffefd"));
}

TEST_F(TerminalProgramTest, BenchSortsByTotalAsTheWindowDoes) {
  const TProgramRun run = RunProgram(PROGRAM, {"bench", "--format", "json", "PosEx_Pirl_SSE2_1_a", "PosEx_Vell_IA32_6_a"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json entries = nlohmann::json::parse(run.out)["entries"];
  ASSERT_EQ(entries.size(), 2u);
  // Which of the two is faster depends on the machine, so the names are compared as a set and the
  // order is judged by the totals alone.
  std::set<std::string> names;
  for (const nlohmann::json& entry : entries) {
    names.insert(entry["name"].get<std::string>());
    EXPECT_FALSE(entry["failed"]);
    EXPECT_GT(entry["score1"].get<double>(), 0);
    EXPECT_GT(entry["score2"].get<double>(), 0);
    // The equality is exact, so the numbers have to be written with enough digits to read back as
    // the same doubles; rounding them for display in the JSON would break this.
    EXPECT_EQ(entry["total"].get<double>(), entry["score1"].get<double>() + entry["score2"].get<double>());
    const std::string name = entry["name"];
    // The part after the digit holds timings that differ from run to run, so just the start of the
    // line is compared.
    EXPECT_TRUE(entry["report_line"].get<std::string>().starts_with(name + "\t" + DigitOf(name) + "\t"));
  }
  EXPECT_EQ(names, (std::set<std::string>{"PosEx_Pirl_SSE2_1_a", "PosEx_Vell_IA32_6_a"}));
  // The faster entry comes first. Equal totals are allowed, as either order is then right.
  EXPECT_LE(entries[0]["total"].get<double>(), entries[1]["total"].get<double>());
}

#ifdef QUARVEL_CHECKED_BUILD
// Counts without overlap, since the search goes on after the end of each match: "aa" occurs twice
// in "aaaa". The part must not be empty, or the search would find the same place again and the
// loop would not end.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The checked build always warns that it is one, so the warnings' way to the
// person and into the results is seen without a noisy machine: once on the
// terminal wherever standard output and --output go, and always in a result
// form that carries warnings.
TEST_F(TerminalProgramTest, NoiseWarningsShowOnceOnTheTerminalAndStayInTheResults) {
  const std::string warning = "this is the checked build (address and undefined-behaviour sanitizers)";
  // Where the program's standard output goes in a case; standard error is a terminal in all of
  // them.
  enum TOut { Terminal, Pipe, File };
  const struct {
    const char* what;
    TOut out;
    std::vector<std::string> options;
  } cases[] = {
      {"text on the terminal", Terminal, {}},
      {"repeated run, text on the terminal", Terminal, {"--repetitions", "2"}},
      {"json on the terminal", Terminal, {"--format", "json"}},
      {"csv on the terminal", Terminal, {"--format", "csv"}},
      {"text to a pipe", Pipe, {}},
      {"text to a redirected file", File, {}},
      {"--output beside a terminal", Terminal, {"--output", "results.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"bench", "--quiet", "PosEx_Vell_IA32_6_a"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // When standard output shares the terminal, run.err holds both streams together. A count of
    // one then catches a warning shown twice, once in the results and once as a message of its
    // own.
    const TProgramRun run = RunProgram(PROGRAM, arguments,
                                       {.errorsToTerminal = true,
                                        .outputToErrorsTerminal = c.out == Terminal,
                                        .outputFile = c.out == File ? "redirected.txt" : ""});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Occurrences(run.err, warning), 1u) << run.err;
    // Results on the terminal are what the terminal showed above.
    const bool toOutputFile = std::find(c.options.begin(), c.options.end(), "--output") != c.options.end();
    // Here the results have no other copy to read: they went to the terminal and were counted in
    // run.err. With --output the terminal gets the warning and the file has to have it as well, so
    // that case goes on.
    if (c.out == Terminal && !toOutputFile) continue;
    // The results are looked for where the case sent them: the --output file first, then the
    // redirected file, else what came through the pipe.
    const std::string results = toOutputFile ? ReadBytes("results.txt") : c.out == File ? ReadBytes("redirected.txt") : run.out;
    EXPECT_EQ(Occurrences(results, warning), 1u) << results;
  }
}
#endif

TEST_F(TerminalProgramTest, SweepGivesEachContestantItsRowsBesideTheReadBandwidth) {
  // A largest size of 64 leaves the two sizes 16 and 64, and short batches with two repetitions
  // keep the run brief. The arguments are shared by the JSON and the CSV run, so both have the
  // same number of cells.
  const std::vector<std::string> arguments = {"bench", "--sweep", "--max-size", "64", "--batch", "0.0002",
                                              "--repetitions", "2", "--peer", "memmem", "PosEx_Pirl_SSE2_1_a"};
  std::vector<std::string> json = arguments;
  json.insert(json.end(), {"--format", "json"});
  const TProgramRun run = RunProgram(PROGRAM, json);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["kind"], "sweep");
  EXPECT_EQ(document["context"]["sweep"]["sizes_bytes"], (nlohmann::json{16, 64}));
  // Cold text has to come from memory larger than the last-level cache, or it could still be found
  // in the cache. The bad-input test has the matching refusal for --cold-memory 1K.
  EXPECT_GT(document["context"]["sweep"]["cold_bytes"], document["context"]["sweep"]["last_level_cache_bytes"]);
  const nlohmann::json& entries = document["entries"];
  ASSERT_EQ(entries.size(), 3u);
  // The order matters: the read bandwidth comes first, then the selected entry, then the peer.
  // Names are compared as prefixes, so the program may put more after them.
  const struct {
    const char* name;
    const char* role;
  } expected[] = {{"read bandwidth", "read_bandwidth"}, {"PosEx_Pirl_SSE2_1_a", "entry"}, {"glibc memmem", "peer"}};
  const std::set<std::string> kinds = {"first_absent", "from_text", "at_end"};
  const std::set<std::string> states = {"warm", "cold", "untrained"};
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const nlohmann::json& entry = entries[e];
    SCOPED_TRACE(entry["name"].get<std::string>());
    EXPECT_TRUE(entry["name"].get<std::string>().starts_with(expected[e].name));
    EXPECT_EQ(entry["role"], expected[e].role);
    EXPECT_FALSE(entry["failed"]);
    // Two sizes, three kinds and three states make 18 rows for each contestant. The checks in the
    // loop are for membership in these sets, so the rows may come in any order.
    ASSERT_EQ(entry["rows"].size(), 2 * kinds.size() * states.size());
    for (const nlohmann::json& row : entry["rows"]) {
      EXPECT_TRUE(row["size_bytes"] == 16 || row["size_bytes"] == 64);
      EXPECT_TRUE(kinds.contains(row["kind"].get<std::string>()));
      EXPECT_TRUE(states.contains(row["state"].get<std::string>()));
      const nlohmann::json& rate = row["gigabytes_per_second"];
      EXPECT_GT(rate["median"].get<double>(), 0);
      // Equality is allowed because two rounds that measure the same give an interval without
      // width.
      EXPECT_LE(rate["interval_low"].get<double>(), rate["median"].get<double>());
      EXPECT_GE(rate["interval_high"].get<double>(), rate["median"].get<double>());
      EXPECT_GT(row["ns_per_call"]["median"].get<double>(), 0);
      // The read bandwidth is the measure the others are divided by, so its own rows, contestant
      // 0, have no share; the other contestants must have one in each row.
      EXPECT_EQ(row["share_of_read_bandwidth"].is_null(), e == 0);
    }
  }
  std::vector<std::string> csv = arguments;
  csv.insert(csv.end(), {"--format", "csv"});
  const TProgramRun table = RunProgram(PROGRAM, csv);
  ASSERT_EQ(table.exitCode, 0) << table.err;
  // A header and one line per contestant and cell.
  EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 1 + 3 * 18);
  EXPECT_TRUE(table.out.starts_with("name,role,size_bytes,kind,state,gigabytes_per_second,")) << table.out;

  // Peers alone: no built-in entry is swept.
  const TProgramRun peers =
      RunProgram(PROGRAM, {"bench", "--sweep", "--max-size", "16", "--batch", "0.0002", "--peer",
                          "all", "--format", "json"});
  ASSERT_EQ(peers.exitCode, 0) << peers.err;
  const nlohmann::json peerDocument = nlohmann::json::parse(peers.out);
  std::vector<std::string> roles;
  for (const nlohmann::json& entry : peerDocument["entries"]) roles.push_back(entry["role"]);
  // The read bandwidth is still there, as the measure, and no role is "entry". The list fixes the
  // number of peers that "all" stands for at three, so a new peer has to be added here.
  EXPECT_EQ(roles, (std::vector<std::string>{"read_bandwidth", "peer", "peer", "peer"}));
}

// Progress goes to standard error only when it is a terminal, and not with
// --quiet; the results on standard output are the same either way.
// The command a failing run ends with finds and shrinks the same case: the
// run it names checks the cases up to the failing one of the seed.
TEST_F(TerminalProgramTest, FuzzEndsWithAReplayCommandThatFindsTheSameCase) {
  const TProgramRun run = RunProgram(PLANTED, {"fuzz", "--quiet", "--seed", "5", "--jobs", "3", "NegativeOffsetAsOne"});
  ASSERT_EQ(run.exitCode, 1) << run.out << run.err;
  // Newlines at the end are cut off first; otherwise the text after the last newline would be
  // empty and not the last line. If no newline is left, rfind gives npos, and npos + 1 wraps to 0,
  // which takes the whole text.
  const std::string out = run.out.substr(0, run.out.find_last_not_of('\n') + 1);
  const std::string last = out.substr(out.rfind('\n') + 1);
  // The replay line names the plain program. This prefix is taken off and the rest is given to the
  // planted program through a shell, so quoting and word splitting work as they would for a person
  // who pastes the line.
  const std::string program = "replay: quarvel-cli ";
  ASSERT_TRUE(last.starts_with(program)) << out;
  // The planted entries are this build's own: the same words, given to it.
  const TProgramRun again =
      RunProgram("/bin/sh", {"-c", std::string("'") + PLANTED + "' " + last.substr(program.size()) + " --quiet"});
  ASSERT_EQ(again.exitCode, 1) << again.out << again.err;
  // Just the failure notes are compared, as other parts of the output, such as speeds, may differ
  // between the runs. The next line makes sure the notes are there, since two empty texts would be
  // equal too.
  EXPECT_EQ(FailureNoteLines(again.out), FailureNoteLines(run.out));
  EXPECT_NE(FailureNoteLines(run.out).find("wrong result"), std::string::npos) << run.out;
}

TEST_F(TerminalProgramTest, FuzzShrinksAPlantedFaultAndReplaysTheSavedCase) {
  // The results file is written even though the run ends with 1, and it is the input of both
  // replays below. The sound reference runs beside the broken entry to show that a failure in one
  // does not stop the other before its 20000 cases.
  const TProgramRun found = RunProgram(PLANTED, {"fuzz", "--cases", "20000", "--seed", "3", "--jobs", "2", "--format",
                                          "json", "--output", "found.json", "NegativeOffsetAsOne", "PosEx_RTLFixed"});
  ASSERT_EQ(found.exitCode, 1) << found.err;
  EXPECT_EQ(found.out, "");
  const nlohmann::json document = nlohmann::json::parse(ReadBytes("found.json"));
  EXPECT_EQ(document["kind"], "fuzz");
  EXPECT_EQ(document["context"]["seed"], 3);
  ASSERT_EQ(document["entries"].size(), 2u);
  const nlohmann::json& reference = document["entries"][0];
  EXPECT_EQ(reference["name"], "PosEx_RTLFixed");
  EXPECT_EQ(reference["verdict"], "Passed");
  EXPECT_EQ(reference["cases"], 20000);
  EXPECT_TRUE(reference["failure"].is_null());
  const nlohmann::json& broken = document["entries"][1];
  EXPECT_EQ(broken["verdict"], "Failed");
  // This is the smallest form of the fault: pattern "a" in text "a" (hex 61) at offset -1. An
  // offset below 1 must give 0, while the candidate searches as if from 1 and returns 1. The
  // shrunk values do not depend on which failing case the seed met first, but the seed itself is
  // kept with the failure.
  const nlohmann::json& failure = broken["failure"];
  EXPECT_EQ(failure["check"], "wrong result");
  EXPECT_EQ(failure["offset"], -1) << "a negative Offset shrinks to the largest that still fails";
  EXPECT_EQ(failure["expected"], 0);
  EXPECT_EQ(failure["returned"], 1);
  EXPECT_EQ(failure["pattern_hex"], "61");
  EXPECT_EQ(failure["text_hex"], "61");
  EXPECT_EQ(failure["placement"]["text"]["edge"], "inside");
  EXPECT_EQ(failure["seed"], 3);

  // Run again on the entry it names, then on one that gets it right.
  const TProgramRun replayed = RunProgram(PLANTED, {"fuzz", "--replay", "found.json", "--format", "json"});
  ASSERT_EQ(replayed.exitCode, 1) << replayed.err;
  const nlohmann::json again = nlohmann::json::parse(replayed.out);
  // The file holds two entries, but without a name on the command line just the one with the
  // failure is run again.
  ASSERT_EQ(again["entries"].size(), 1u);
  EXPECT_EQ(again["entries"][0]["name"], "NegativeOffsetAsOne");
  // Each of these has to come back unchanged, which shows that the saved case is complete: a
  // pattern, text, offset or placement lost on the way to the file would give another result.
  for (const char* field : {"check", "offset", "expected", "returned", "pattern_hex", "text_hex", "placement"})
    EXPECT_EQ(again["entries"][0]["failure"][field], failure[field]) << field;
  // A name on the command line takes the place of the one in the file. The reference gets the case
  // right, so the same file now ends with 0.
  const TProgramRun right = RunProgram(PLANTED, {"fuzz", "--replay", "found.json", "PosEx_RTLFixed"});
  EXPECT_EQ(right.exitCode, 0) << right.out << right.err;
  EXPECT_NE(right.out.find("1 passed, 0 failed of 1"), std::string::npos) << right.out;

  const TProgramRun csv = RunProgram(PLANTED, {"fuzz", "--cases", "2000", "--format", "csv", "NegativeOffsetAsOne"});
  ASSERT_EQ(csv.exitCode, 1);
  const CsvRows rows = ReadCsv(csv.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"index", "name", "alignment_digit", "verdict", "cases",
                                               "cases_per_second", "check", "reason", "offset", "expected",
                                               "returned", "pattern_hex", "text_hex"}));
  EXPECT_EQ(rows[1][3], "Failed");
  // The plain program with a sound entry covers the passing side of the text form. The seed is
  // printed for a passing run as well, so the run can be repeated.
  const TProgramRun text = RunProgram(PROGRAM, {"fuzz", "--cases", "5000", "--seed", "11", "PosEx_Pirl_SSE2_1_a"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("5000 cases in "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("cases per second on"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("seed 11"), std::string::npos) << text.out;
}

TEST_F(TerminalProgramTest, ProgressOnlyOnATerminalAndNotWhenQuiet) {
  const TProgramRun shown = RunProgram(PROGRAM, {"validate", "--jobs", "1", "PosEx_Pirl_SSE2_1_a"}, {.errorsToTerminal = true});
  ASSERT_EQ(shown.exitCode, 0);
  // The number of tests is read from the table linked into this test, so the expected progress
  // line follows when tests are added. The text searched for ends at "elapsed " because the time
  // after it varies.
  const std::string last = std::to_string(ValidationTestCount());
  EXPECT_NE(shown.err.find("validating entry 1 of 1: PosEx_Pirl_SSE2_1_a, test " + last + " of " + last + ", elapsed "),
            std::string::npos)
      << shown.err;
  // Standard error is a terminal here too, so --quiet must be the reason for the silence; the
  // validation test above covers a standard error that is no terminal.
  const TProgramRun quiet = RunProgram(PROGRAM, {"validate", "--quiet", "PosEx_Pirl_SSE2_1_a"}, {.errorsToTerminal = true});
  ASSERT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, "");
  // Neither the progress nor the number of threads may change the results, so the two outputs are
  // compared in full; a time or a thread count printed in the text form would break this.
  EXPECT_EQ(quiet.out, shown.out);
}

// Help is a success: it ends with 0 and goes to standard output, where the bad-input runs leave
// nothing. The checks look for single words and phrases, so the rest of the help text can be
// reworded freely.
TEST_F(TerminalProgramTest, EverySubcommandHasItsHelp) {
  const TProgramRun program = RunProgram(PROGRAM, {"--help"});
  EXPECT_EQ(program.exitCode, 0);
  for (const char* part : {"list", "validate", "bench", "fuzz", "Exit codes"})
    EXPECT_NE(program.out.find(part), std::string::npos) << part;
  const TProgramRun validate = RunProgram(PROGRAM, {"validate", "--help"});
  EXPECT_EQ(validate.exitCode, 0);
  // SELECTION is the placeholder for the entry names, the one item here besides the closing
  // sentence that is not an option. A renamed option has to be changed here as well as in the
  // tests that use it.
  for (const char* part : {"--jobs", "--format", "--output", "--cumulative", "--quiet", "SELECTION", "--all",
                           "Benchmarks never run in parallel"})
    EXPECT_NE(validate.out.find(part), std::string::npos) << part;
  const TProgramRun bench = RunProgram(PROGRAM, {"bench", "--help"});
  EXPECT_EQ(bench.exitCode, 0);
  EXPECT_NE(bench.out.find("never in parallel"), std::string::npos) << bench.out;
  const TProgramRun fuzz = RunProgram(PROGRAM, {"fuzz", "--help"});
  EXPECT_EQ(fuzz.exitCode, 0);
  for (const char* part : {"--time", "--cases", "--seed", "--jobs", "--replay", "--candidate", "--timeout", "--format"})
    EXPECT_NE(fuzz.out.find(part), std::string::npos) << part;
  const TProgramRun list = RunProgram(PROGRAM, {"list", "--help"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_NE(list.out.find("--format"), std::string::npos);
}

}  // namespace
}  // namespace quarvel::testing
