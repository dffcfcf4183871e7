// Reading the result files the store imports: the cumulative files in both
// line-end styles, block by block, the JSON results of single and repeated
// runs and of size sweeps, and every kind of bad input with the file and line
// (or entry and row) it names.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "harness/ReportHeaders.h"
#include "platform/Sha256.h"
#include "store/CumulativeFileReader.h"
#include "store/ImportChecks.h"
#include "store/JsonResultReader.h"
#include "store/RunFacts.h"
#include "store/StoreText.h"
#include "support/StoreFixtures.h"
#include "support/SweepResults.h"
#include "sysinfo/TextFormat.h"

namespace quarvel::testing {
namespace {

using store::TImportError;

// A class name with vendor, family and model after the target, so reading it shows the target
// class being cut out: "Blended_SSE2_Intel_F6_M15" gives "Blended_SSE2". Only the class and the
// CPU text are set here; the system and the extensions come from the fixture's own defaults.
const TFixtureMachine INTEL{"Blended_SSE2_Intel_F6_M15", "Intel(R) Core(TM)2 (GenuineIntel, type 0, family 6, "
                                                         "model F, stepping 6), 2394.1 MHz, 2 CPU cores, 1 physical CPUs"};
// The counterpart to INTEL: the class has no vendor or model part, so processor class and target
// class are both "Yonah".
const TFixtureMachine YONAH{"Yonah", "Genuine Intel(R) CPU T2300 (GenuineIntel, type 0, family 6, model E, "
                                     "stepping 8), 1662.5 MHz, 2 CPU cores, 1 physical CPUs"};

// Turns a CRLF text into the same text with LF line ends by dropping each '\r' that stands
// directly before a '\n'. A lone '\r' stays: "a\r\nb\r" becomes "a\nb\r".
std::string WithLfOnly(std::string text) {
  std::string lf;
  // The length is tested before text[i + 1] is read, so a '\r' at the very end is kept as it is.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  return lf;
}

// The message a reader raises, or "no error".
template <class Read>
std::string ErrorOf(Read read) {
  // Only TImportError counts as a reader's answer. Another exception type leaves this function and
  // fails the test, so a crash deep in the parsing cannot pass for a proper message.
  try {
    read();
  } catch (const TImportError& error) {
    return error.what();
  }
  // Matches none of the expected message starts, so a reader that accepts bad input fails its case
  // and the output says why.
  return "no error";
}

// Two blocks in one file must give two runs, each with the header facts of its own block and the
// class taken from the file's name.
TEST(StoreReaders, EveryBlockOfACumulativeFileIsARunWithItsMachine) {
  const std::string text = BenchmarkBlock(INTEL, "12/25/26 18:23:01", {{"PosEx_RTLFixed", 300}, {"PosEx_Vell_IA32_6_b", 120}}) +
                           BenchmarkBlock(INTEL, "12/26/26 09:05:59", {{"PosEx_RTLFixed", 9999 * 3}});
  // The reader is handed the text, so the folder need not exist; the path in front checks that the
  // class is read from the last part of the name. The last argument is the version of the running
  // program, against which a block's own version is compared.
  const auto runs = store::ReadCumulativeFile("some/folder/" + BenchmarkFileName(INTEL), text, "1.6.4");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].kind, store::TRunKind::Benchmark);
  EXPECT_EQ(runs[0].processorClass, "Blended_SSE2_Intel_F6_M15");
  EXPECT_EQ(runs[0].targetClass, "Blended_SSE2");
  EXPECT_EQ(runs[0].program, "quarvel");
  EXPECT_EQ(runs[0].version, "1.6.4");
  EXPECT_EQ(runs[0].compilerSettings, "R- Q- O+");
  EXPECT_EQ(runs[0].os, INTEL.os);
  EXPECT_EQ(runs[0].cpu, INTEL.cpu);
  EXPECT_EQ(runs[0].cpuExtensions, INTEL.extensions);
  EXPECT_EQ(runs[0].runTime, "2026-12-25T18:23:01");
  EXPECT_EQ(runs[1].firstLine, 6);
  EXPECT_EQ(runs[1].blockNumber, 2);
  ASSERT_EQ(runs[0].results.size(), 2u);
  EXPECT_EQ(runs[0].results[1].entry, "PosEx_Vell_IA32_6_b");
  EXPECT_EQ(runs[0].results[1].alignmentDigit, "4");
  // The figure is the line's total, 120, not its first score: 110 leaves 10 for the second score.
  EXPECT_EQ(runs[0].results[1].score1, 110);
  EXPECT_EQ(runs[0].results[1].figure, 120);
  // The hash belongs to the block, not to the file: two runs out of one text must still be told
  // apart.
  EXPECT_NE(runs[0].contentHash, runs[1].contentHash);
}

// The fixtures write CRLF; the second reading gets the same block with LF, as a copy through
// another system may leave it.
TEST(StoreReaders, ABlockIsTheSameRunWhateverItsLineEnds) {
  const std::string text = ValidationBlock(YONAH, "12/25/26 18:23:01", {{"PosEx_RTLFixed", "Passed"}, {"PosEx_Mox_IA32_1_a", "Failed"}});
  const auto crlf = store::ReadCumulativeFile(ValidationFileName(YONAH), text, "1.6.4");
  const auto lf = store::ReadCumulativeFile(ValidationFileName(YONAH), WithLfOnly(text), "1.6.4");
  ASSERT_EQ(crlf.size(), 1u);
  ASSERT_EQ(lf.size(), 1u);
  // Holds only if the hash is taken over a form that does not depend on the line ends. Hashing the
  // raw bytes of the block would make these two different runs.
  EXPECT_EQ(crlf[0].contentHash, lf[0].contentHash);
  EXPECT_EQ(crlf[0].targetClass, "Yonah");
  ASSERT_EQ(lf[0].results.size(), 2u);
  EXPECT_EQ(lf[0].results[1].verdict, "Failed");
  // The failed flag follows from the verdict's text: "Failed" sets it and "Passed" leaves it
  // false.
  EXPECT_TRUE(lf[0].results[1].failed);
  EXPECT_FALSE(lf[0].results[0].failed);
}

// A benchmark line is accepted in a validation block, while the reverse, a validation line in a
// benchmark block, is refused in the next test.
TEST(StoreReaders, AValidationBlockKeepsTheBenchmarkLinesTheReportHeld) {
  const std::string block = ValidationBlock(YONAH, "12/25/26 18:23:01", {{"PosEx_RTLFixed", "Passed"}});
  std::string text = block;
  // The last "\r\n\r\n" is the end of the last result line plus the empty line. Two characters
  // further is the start of that empty line, so the new line lands before it and the block is
  // still closed.
  text.insert(text.rfind("\r\n\r\n") + 2, "PosEx_RTLFixed\t0\t200\t100\t300\r\n");
  const auto runs = store::ReadCumulativeFile(ValidationFileName(YONAH), text, "1.6.4");
  // Both lines name PosEx_RTLFixed, and both are kept: the verdict as the first result, the
  // benchmark line with its total of 300 as the second.
  ASSERT_EQ(runs[0].results.size(), 2u);
  EXPECT_EQ(runs[0].results[1].figure, 300);
}

TEST(StoreReaders, BadCumulativeFilesNameTheFileAndTheLine) {
  // Five lines, which the expected numbers below count on: headers on 1 and 2, results on 3 and 4,
  // the closing empty line on 5. Changing the number of entries here shifts those numbers.
  const std::string good = BenchmarkBlock(INTEL, "12/25/26 18:23:01", {{"PosEx_RTLFixed", 300}, {"PosEx_Vell_IA32_6_b", 120}});
  const std::string name = BenchmarkFileName(INTEL);
  std::string future = good;
  // "version 1.6.4" is 13 characters long, so exactly the version is swapped and the rest of the
  // header stays valid. Were the words not in the header, replace would throw instead of leaving
  // the case untested.
  future.replace(future.find("version 1.6.4"), 13, "version 2.0.0");
  struct TCase {
    const char* why;
    std::string fileName;
    std::string text;
    std::string expected;
  } cases[] = {
      {"cut off before the closing empty line", name, good.substr(0, good.size() - 2),
       name + ":4: the block that starts on line 1 has no closing empty line"},
      {"cut off inside a report line", name, good.substr(0, good.find("\t120")) + "\r\n\r\n", name + ":4: not a report line"},
      {"a header of a later version", name, future, name + ":1: written by version 2.0.0, later than this program's 1.6.4"},
      {"the second header line missing", name, good.substr(0, good.find("OS: ")) + "PosEx_RTLFixed\t0\t290\t10\t300\r\n\r\n",
       name + ":2: the second header line"},
      {"a validation line in a benchmark block", name,
       good.substr(0, good.size() - 2) + "PosEx_RTLFixed\t0\tPassed\r\n\r\n", name + ":5: a validation line in a benchmark block"},
      {"a renamed file", "results.txt", good, "results.txt: a cumulative file is named"},
      {"a validation block in a benchmark file", name,
       ValidationBlock(INTEL, "12/25/26 18:23:01", {{"PosEx_RTLFixed", "Passed"}}),
       name + ":1: a validation block in a benchmark file"},
      {"text after the last block", name, good + "stray words\r\n", name + ":6: expected the first header line"},
  };
  for (const TCase& c : cases) {
    const std::string message = ErrorOf([&] { store::ReadCumulativeFile(c.fileName, c.text, "1.6.4"); });
    // Only the start of the message is compared, so its closing words may change without touching
    // this table, but the file, the line and the first words may not.
    EXPECT_TRUE(message.starts_with(c.expected)) << c.why << ": " << message;
  }
}

TEST(StoreReaders, JsonResultsOfSingleAndRepeatedRunsAndOfValidation) {
  // Shared by the three documents below, so they differ only in kind and entries. It stands
  // without outer braces because it is pasted in as a member.
  const std::string context =
      R"("context": {"program": "quarvel-cli", "version": "1.6.4", "processor_class": "AMD_64X2", "target": "AMD_64X2",
         "os": "Debian", "cpu": "AMD Athlon 64 X2, 2000.0 MHz", "cpu_extensions": "AMD MMX", "compiler_settings": "R- Q- O+",
         "date_time": "2026-12-21T14:25:33+01:00"})";
  // The second entry failed and has null for its scores and total: that is a valid result without
  // a figure, not a bad file.
  const std::string single = R"({"format_version": 1, "kind": "benchmark", )" + context + R"(, "entries": [
      {"index": 49, "name": "PosEx_Pirl_SSE2_1_a", "alignment_digit": "0", "score1": 43.0, "score2": 40.0, "total": 83.0, "failed": false},
      {"index": 50, "name": "PosEx_Pirl_SSE2_1_b", "alignment_digit": "4", "score1": null, "score2": null, "total": null, "failed": true}]})";
  // Repeated runs carry no "total"; their times sit in objects with a median. The second entry was
  // skipped: no figures at all, only a note.
  const std::string repeated = R"({"format_version": 1, "kind": "benchmark", )" + context + R"(, "entries": [
      {"rank": 1, "index": 49, "name": "PosEx_Pirl_SSE2_1_a", "alignment_digit": "0", "failed": false,
       "time_per_call_ns": {"median": 5.25}, "sub_benchmark_1_ns": {"median": 2.5}, "sub_benchmark_2_ns": {"median": 19.0}},
      {"rank": null, "index": null, "name": "mine", "alignment_digit": "0", "failed": false, "note": "skipped: needs AVX2"}]})";
  const std::string validation = R"({"format_version": 1, "kind": "validation", )" + context + R"(, "entries": [
      {"index": 0, "name": "PosEx_RTLFixed", "alignment_digit": "0", "verdict": "Passed", "failure": null},
      {"index": 1, "name": "PosEx_Vell_IA32_6_a", "alignment_digit": "0", "verdict": "Failed", "failure": {"test": 3}}]})";

  const store::TImportedRun one = store::ReadJsonResult("one.json", single, "1.6.4");
  EXPECT_EQ(one.processorClass, "AMD_64X2");
  // The JSON date is kept with its offset, whereas the header dates of cumulative files become ISO
  // texts without one.
  EXPECT_EQ(one.runTime, "2026-12-21T14:25:33+01:00");
  ASSERT_EQ(one.results.size(), 2u);
  EXPECT_EQ(one.results[0].figure, 83.0);
  EXPECT_EQ(one.results[0].figureKind, store::TFigureKind::Score);
  EXPECT_TRUE(one.results[1].failed);
  // A missing figure is an empty optional, not 0, so a failed entry cannot be taken for an
  // extremely fast one.
  EXPECT_FALSE(one.results[1].figure);

  const store::TImportedRun many = store::ReadJsonResult("many.json", repeated, "1.6.4");
  EXPECT_EQ(many.results[0].figure, 5.25);
  // The kind has to go with the figure: 83.0 above is a score, 5.25 here is nanoseconds per call,
  // and the two cannot be compared.
  EXPECT_EQ(many.results[0].figureKind, store::TFigureKind::TimePerCallNs);
  // The second score is filled from the median of "sub_benchmark_2_ns".
  EXPECT_EQ(many.results[0].score2, 19.0);
  EXPECT_FALSE(many.results[1].figure);
  // Skipped is not failed: this entry has neither a figure nor the failed flag.
  EXPECT_FALSE(many.results[1].failed);

  const store::TImportedRun checked = store::ReadJsonResult("checked.json", validation, "1.6.4");
  EXPECT_EQ(checked.kind, store::TRunKind::Validation);
  EXPECT_TRUE(checked.results[1].failed);
  EXPECT_EQ(checked.results[1].verdict, "Failed");

  // A run is told by its bytes as read, under any file name.
  EXPECT_EQ(store::ReadJsonResult("x.json", single, "1.6.4").contentHash,
            store::ReadJsonResult("y.json", single, "1.6.4").contentHash);
  // The hash is the plain SHA-256 of the whole text, so the same results with other spacing are
  // another run. That is stricter than for cumulative blocks, where line ends do not count.
  EXPECT_EQ(store::ReadJsonResult("x.json", single, "1.6.4").contentHash, platform::Sha256Hex(single));
}

TEST(StoreReaders, BadJsonNamesTheFileAndWhy) {
  // The last three characters must stay "[]}": the cases cut them off with size() - 3 and put
  // their own entries and closing brace in their place. A member added after "entries" would break
  // those cases.
  const std::string base = R"({"format_version": 1, "kind": "benchmark", "context": {"version": "1.6.4",
      "processor_class": "Yonah", "cpu": "x"}, "entries": []})";
  // The order of the checks is tested too. The document with format_version 2 has no context or
  // entries, and the comparison has an empty context, yet the message must be about the version
  // and the kind. Entries are counted from 1 and named where they have a name.
  struct TCase {
    std::string text;
    std::string expected;
  } cases[] = {
      // The frame, the version and the kind: the words every reader gives
      // (tests/results/DocumentReaderTest.cpp); the fields, checked by type.
      {R"({"format_version": 2, "kind": "benchmark"})", "r.json has format_version 2; this program reads format_version 1"},
      {R"({"format_version": 1, "kind": "comparison", "context": {}, "entries": []})",
       "r.json holds a comparison; the store takes validation, bench and sweep results"},
      {R"({"format_version": 1, "kind": "benchmark", "entries": []})", "r.json: has no \"context\""},
      {base.substr(0, base.size() - 3) + R"([{"name": "PosEx_RTLFixed", "total": 300, "failed": null}]})",
       "r.json: entry 1 (PosEx_RTLFixed) \"failed\" is null, not true or false"},
      {base.substr(0, base.size() - 3) + R"([{"name": "PosEx_RTLFixed", "total": "fast"}]})",
       "r.json: entry 1 (PosEx_RTLFixed) \"total\" is string, not a number"},
      {R"({"format_version": 1, "kind": "benchmark", "context": {"version": "9.0", "processor_class": "Yonah", "cpu": "x"},
           "entries": []})",
       "r.json: written by version 9.0, later than this program's 1.6.4"},
      {R"({"format_version": 1, "kind": "benchmark", "context": {"version": "1.6.4", "cpu": "x"}, "entries": []})",
       "r.json: the context has no text \"processor_class\""},
      {base.substr(0, base.size() - 3) + R"([{"name": "PosEx_RTLFixed"}]})",
       "r.json: entry PosEx_RTLFixed has neither \"time_per_call_ns\" nor \"total\""},
  };
  for (const TCase& c : cases) {
    const std::string message = ErrorOf([&] { store::ReadJsonResult("r.json", c.text, "1.6.4"); });
    EXPECT_TRUE(message.starts_with(c.expected)) << message;
  }
}

// Runs the store refuses whichever reader made them: the message names the
// file, the block's line and the fault.
TEST(StoreReaders, ImportChecksRefuseBadFiguresTextsVersionsAndRepeatedEntries) {
  const TFixtureMachine machine{"Yonah", "Genuine Intel(R) CPU T2300, 1662.5 MHz"};
  // Builds the document by joining texts, not with the JSON library, so a case can hold what the
  // library could not write, such as 1e400. The context argument may bring further members, such
  // as "noise_floor", next to the version.
  const auto json = [](const std::string& entries, const std::string& context = R"("version": "1.6.4")") {
    return R"({"format_version": 1, "kind": "benchmark", "context": {)" + context +
           R"(, "processor_class": "Yonah", "cpu": "x"}, "entries": [)" + entries + "]}";
  };
  const std::string block = BenchmarkBlock(machine, "12/25/26 10:00:00", {{"E_a", 300}});
  // The number after the file is the line where the run begins, 1 for a JSON file as well. The
  // interval case has a median of 5 outside 6 to 7. 1e400 is beyond the range of a double and
  // already fails as JSON. The control characters are written as JSON escapes, so they only arise
  // when the document is parsed; U+009B lies above ASCII and is refused like the others.
  struct TCase {
    std::string file;
    std::string text;
    std::string expected;
  } cases[] = {
      {BenchmarkFileName(machine), block.substr(0, block.size() - 2) + "F_a\t0\t0\t0\t0\r\n\r\n",
       BenchmarkFileName(machine) + ":1: entry F_a: score 1 is 0; a figure is a finite number above zero"},
      {BenchmarkFileName(machine), block.substr(0, block.size() - 2) + "E_a\t0\t200\t10\t210\r\nE_a\t0\t200\t10\t210\r\n\r\n",
       BenchmarkFileName(machine) + ":1: entry E_a is there more than once"},
      {"j.json", json(R"({"name": "E_a", "total": -85})"), "j.json:1: entry E_a: the total score is -85"},
      {"j.json", json(R"({"name": "E_a", "total": 0})"), "j.json:1: entry E_a: the total score is 0"},
      {"j.json", json(R"({"name": "E_a", "total": 1e400})"), "j.json is not valid JSON"},
      {"j.json", json(R"({"name": "E_a", "time_per_call_ns": {"median": 5, "interval_low": 6, "interval_high": 7}})"),
       "j.json:1: entry E_a: the median ns per call: the interval 6 - 7 does not hold the median 5"},
      {"j.json", json(R"({"name": "\u001b[31mE_a", "total": 3})"),
       "j.json:1: an entry's name holds the control character 0x1B"},
      {"j.json", json(R"({"name": "E_a\u0000", "total": 3})"), "j.json:1: an entry's name holds the control character 0x00"},
      {"j.json", json(R"({"name": "E_a\u009b", "total": 3})"), "j.json:1: an entry's name holds the control character U+009B"},
      {"j.json", json(R"({"name": "E_a", "total": 3})", R"("version": "99999999999.1")"),
       "j.json:1: the version \"99999999999.1\" is not a version of this program"},
      {"j.json", json(R"({"name": "E_a", "total": 3})", R"("version": "1.6.4", "noise_floor": -0.5)"),
       "j.json:1: the noise floor is -0.5"},
  };
  for (const TCase& c : cases) {
    // Reading and checking share one ErrorOf, so a case passes whichever of the two raises the
    // message.
    const std::string message = ErrorOf([&] {
      const std::vector<store::TImportedRun> runs =
          c.file.ends_with(".json") ? std::vector{store::ReadJsonResult(c.file, c.text, "1.6.4")}
                                    : store::ReadCumulativeFile(c.file, c.text, "1.6.4");
      // The checks take a list of runs, which is why the single JSON run is wrapped in a vector
      // above.
      store::CheckImportedRuns(runs);
    });
    EXPECT_TRUE(message.starts_with(c.expected)) << c.expected << "\n" << message;
  }
  // A good run passes, its interval and noise with it.
  const store::TImportedRun good = store::ReadJsonResult(
      "g.json",
      json(R"({"name": "E_a", "repetitions": 9, "time_per_call_ns": {"median": 5, "interval_low": 4.5, "interval_high": 5.5}})",
           R"("version": "1.6.4", "noise_floor": 0.012, "core_shared": 0.25, "noise_warnings": [{"kind": "governor", "message": "the governor is powersave", "size": 0}])"),
      "1.6.4");
  // Shows that the checks do not refuse everything: the median 5 lies within 4.5 to 5.5 and the
  // noise floor is not negative.
  EXPECT_NO_THROW(store::CheckImportedRuns({good}));
  EXPECT_EQ(good.results[0].figureLow, 4.5);
  // The rounds come from the entry's "repetitions".
  EXPECT_EQ(good.results[0].rounds, 9);
  EXPECT_EQ(good.noiseFloor, 0.012);
  // Of each warning only the message is kept here; its kind and size are not in the list.
  EXPECT_EQ(good.noiseWarnings, std::vector<std::string>{"the governor is powersave"});
}

// Three contestants: the read loop that is the ceiling, a peer with the same two cells, and an
// entry that was dropped and has a reason instead of cells. The last number of a cell is its
// median in gigabytes per second. The next two tests reach contestants and rows by position, so
// changing their order or number breaks both.
const std::string SWEEP = SweepResultsJson({
    {"read bandwidth (AVX2 loads)", "read_bandwidth", {{4096, "first_absent", "warm", 80}, {4096, "at_end", "cold", 20}}},
    {"glibc memmem", "peer", {{4096, "first_absent", "warm", 10}, {4096, "at_end", "cold", 5}}},
    {"PosEx_Broken_a", "entry", {}, "wrong position at 16 B, from_text, warm"},
});

TEST(StoreReaders, ASweepKeepsEveryContestantWithItsCellsAndSettings) {
  const store::TImportedRun run = store::ReadJsonResult("sweep.json", SWEEP, "1.6.4");
  EXPECT_EQ(run.kind, store::TRunKind::Sweep);
  EXPECT_EQ(run.processorClass, "Blended_SSE2_AMD_F26_M2");
  EXPECT_EQ(run.runTime, "2026-12-25T21:00:00+00:00");
  // A sweep's figures are all under run.sweep; the list used by benchmark and validation runs
  // stays empty.
  EXPECT_TRUE(run.results.empty());
  const store::TSweepFigures& sweep = run.sweep;
  EXPECT_EQ(sweep.repetitions, 3);
  EXPECT_EQ(sweep.coldBytes, 64 << 20);
  EXPECT_EQ(sweep.lastLevelCacheBytes, 32 << 20);
  EXPECT_EQ(sweep.readLoopLoads, "AVX2");
  ASSERT_EQ(sweep.contestants.size(), 3u);
  const store::TSweepContestantFigures& ceiling = sweep.contestants[0];
  EXPECT_EQ(ceiling.role, "read_bandwidth");
  ASSERT_EQ(ceiling.cells.size(), 2u);
  // The read loop is what the others are measured against, so it has no share of its own.
  EXPECT_FALSE(ceiling.cells[0].shareOfReadBandwidth);
  const store::TSweepContestantFigures& memmem = sweep.contestants[1];
  EXPECT_EQ(memmem.name, "glibc memmem");
  EXPECT_EQ(memmem.failure, "");
  ASSERT_EQ(memmem.cells.size(), 2u);
  const store::TSweepCell& cold = memmem.cells[1];
  EXPECT_EQ(cold.sizeBytes, 4096);
  EXPECT_EQ(cold.kind, "at_end");
  EXPECT_EQ(cold.state, "cold");
  EXPECT_DOUBLE_EQ(cold.gigabytesPerSecond.median, 5);
  EXPECT_DOUBLE_EQ(cold.gigabytesPerSecond.low, 4);
  EXPECT_DOUBLE_EQ(cold.gigabytesPerSecond.high, 6);
  // One gigabyte per second is one byte per nanosecond, so 4096 bytes at 5 GB/s take 4096 / 5 =
  // 819.2 ns.
  EXPECT_DOUBLE_EQ(cold.nsPerCall.median, 4096 / 5.0);
  // An assertion rather than an expectation, because the next line dereferences the optional.
  ASSERT_TRUE(cold.shareOfReadBandwidth);
  // 5 of the read loop's 20 GB/s in the same cell: 4096 bytes, at_end, cold. Taking its warm cell
  // of 80 by mistake would give 0.0625.
  EXPECT_DOUBLE_EQ(cold.shareOfReadBandwidth->median, 0.25);
  // The dropped contestant stays in the list with its reason, though it has no cells.
  EXPECT_EQ(sweep.contestants[2].failure, "wrong position at 16 B, from_text, warm");
  EXPECT_TRUE(sweep.contestants[2].cells.empty());
}

TEST(StoreReaders, BadSweepsNameTheEntryTheRowAndWhy) {
  const nlohmann::json good = nlohmann::json::parse(SWEEP);
  // Pointers count from 0 and messages from 1: "/entries/1/rows/0" is entry 2, row 1. The messages
  // come in two forms: a member that is missing or of the wrong type is named by its path ("rows",
  // item 1), a value of the right type that makes no sense by its row. The repeated row is a copy
  // of the first, so size, pattern kind and state are all the same.
  const struct {
    const char* pointer;  // the member changed (or removed, for null)
    nlohmann::json value;
    const char* expected;
  } cases[] = {
      {"/entries/1/rows/0/kind", "first_present",
       "s.json: entry 2 (glibc memmem), row 1: unknown pattern kind \"first_present\" (first_absent, from_text or at_end)"},
      {"/entries/1/rows/1/state", "lukewarm", "s.json: entry 2 (glibc memmem), row 2: unknown state \"lukewarm\""},
      {"/entries/0/rows/1/size_bytes", 0, "s.json: entry 1 (read bandwidth (AVX2 loads)), row 2: \"size_bytes\" is not a positive whole number"},
      {"/entries/0/rows/1/size_bytes", 4096.5, "s.json: entry 1 (read bandwidth (AVX2 loads)) \"rows\", item 2 \"size_bytes\" is not a whole number"},
      {"/entries/1/rows/0/gigabytes_per_second/median", "fast",
       "s.json: entry 2 (glibc memmem) \"rows\", item 1 \"gigabytes_per_second\" \"median\" is string, not a number"},
      {"/entries/1/rows/0/ns_per_call", nullptr, "s.json: entry 2 (glibc memmem) \"rows\", item 1 has no \"ns_per_call\""},
      {"/entries/1/rows/1", good.at(nlohmann::json::json_pointer("/entries/1/rows/0")),
       "s.json: entry 2 (glibc memmem), row 2: a second row for 4096 bytes, first_absent, warm"},
      {"/entries/1/rows", "none", "s.json: entry 2 (glibc memmem) \"rows\" is string, not a list"},
      {"/entries/1/role", nullptr, "s.json: entry 2 (glibc memmem) has no text \"role\""},
      {"/context/sweep", nullptr, "s.json: the context has no \"sweep\""},
      {"/context/sweep/repetitions", 0, "s.json: the context's \"sweep\" has no count \"repetitions\""},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so every document has exactly one change.
    nlohmann::json changed = good;
    const nlohmann::json::json_pointer pointer(c.pointer);
    // Null stands for "remove", so this table cannot test a member whose value is null. Removal
    // goes through the parent and the last key and works on members of an object, not on rows of a
    // list. For the other values, a misspelt last key would add a member instead of changing one.
    if (c.value.is_null())
      changed[pointer.parent_pointer()].erase(pointer.back());
    else
      changed[pointer] = c.value;
    const std::string message = ErrorOf([&] { store::ReadJsonResult("s.json", changed.dump(), "1.6.4"); });
    EXPECT_TRUE(message.starts_with(c.expected)) << c.pointer << ": " << message;
  }
}

TEST(StoreReaders, TextIsUtf8OrLatin1AndNothingElse) {
  EXPECT_EQ(store::TextAsUtf8("f", "Caf\xC3\xA9\tok\r\n"), "Caf\xC3\xA9\tok\r\n");   // UTF-8 as it is
  // The byte 0xE9 followed by a space is not valid UTF-8, so the text is read as Latin-1 and the
  // letter becomes the two bytes C3 A9.
  EXPECT_EQ(store::TextAsUtf8("f", "Caf\xE9 (VIA)\n"), "Caf\xC3\xA9 (VIA)\n");       // Latin-1 made UTF-8
  struct TCase {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 11), "f:1: byte 0x7F is no text"},
      {"line one\r\nline two\rline three\n\x01", "f:4: byte 0x01 is no text"},
      {std::string("\xFF\xFE[\0\x31\0", 6), "f: UTF-16 text"},
      {std::string("[12/25/26\0", 10), "f:1: byte 0x00 is no text"},
  };
  for (const TCase& c : cases) {
    const std::string message = ErrorOf([&] { store::TextAsUtf8("f", c.bytes); });
    EXPECT_TRUE(message.starts_with(c.expected)) << message;
  }
}

TEST(StoreReaders, RunFactsFromTheirTexts) {
  // The vendor, family and model are cut from the end, even with a space and brackets in the
  // vendor. "AMD_64X2" below must stay whole, although it begins with a vendor's name.
  EXPECT_EQ(store::TargetClassOf("Blended_SSE_Centaur (VIA)_F6_M9"), "Blended_SSE");
  EXPECT_EQ(store::TargetClassOf("RTLReplacement_Unknown_F4_M0"), "RTLReplacement");
  EXPECT_EQ(store::TargetClassOf("AMD_64X2"), "AMD_64X2");
  // Slashes mean month first with a two-digit year, dots mean day first. 06 PM becomes 18 and 12
  // AM becomes 00. A month of 13 gives no date; it is not reread as a day.
  struct TDate {
    const char* text;
    std::optional<std::string> iso;
  } dates[] = {
      {"12/25/26 18:23:01", "2026-12-25T18:23:01"},
      {"2026-12-25 06:23:01 PM", "2026-12-25T18:23:01"},
      {"25.12.2026 18:23:01", "2026-12-25T18:23:01"},
      {"12/25/26 12:00:00 AM", "2026-12-25T00:00:00"},
      {"Thursday 18:23", std::nullopt},
      {"13/25/26 18:23:01", std::nullopt},
  };
  for (const TDate& date : dates) EXPECT_EQ(store::IsoFromHeaderDate(date.text), date.iso) << date.text;
  EXPECT_TRUE(store::IsLaterVersion("1.7.0", "1.6.4"));
  EXPECT_TRUE(store::IsLaterVersion("1.6.4.1", "1.6.4"));
  EXPECT_FALSE(store::IsLaterVersion("1.6.4", "1.6.4"));
  EXPECT_FALSE(store::IsLaterVersion("1.6.3", "1.6.4"));
  EXPECT_FALSE(store::IsLaterVersion("1.10", "2.0"));
}

TEST(StoreReaders, HeaderLinesReadBackAsTheyWereWritten) {
  // The hard cases are texts that hold the header's own marks: a program name with quotes and the
  // word version, and a system text that looks like the second header line itself. A parser that
  // stops at the first match would cut them in the wrong place.
  struct TCase {
    const char* why;
    bool validation;
    // Five texts here and three in line2; the loop takes them by index without a check, so a new
    // case must give them all.
    std::vector<std::string_view> line1;  // date, time, program, version, settings
    std::vector<std::string_view> line2;  // OS, CPU, details
  } cases[] = {
      {"plain texts", true, {"12/25/26", "18:23:01", "quarvel", "1.6.4", "R- Q- O+"},
       {"Debian GNU/Linux 12", "AMD EPYC, 2596.1 MHz", "AMD MMX SSE SSE2 SSE3"}},
      {"a program name with quotes and the word version", false,
       {"2026-12-25", "06:23:01 PM", "my \"quarvel\" version 2", "1.6.4", "R+ Q+ O-"},
       {"OS: \"x\". CPU :\"y\"", "Centaur (VIA) / C3, 800.0 MHz", "Centaur (VIA) MMX"}},
      {"empty texts", true, {"", "", "", "", ""}, {"", "", ""}},
  };
  for (const TCase& c : cases) {
    // The line is built from the format constants and not typed out, so a change to a format that
    // the parser does not follow shows up here.
    const std::string line1 = FillPlaceholders(c.validation ? VALIDATION_HEADER_FORMAT : BENCHMARK_HEADER_FORMAT,
                                               {c.line1[0], c.line1[1], c.line1[2], c.line1[3], c.line1[4]});
    const std::optional<THeaderLine1> first = ParseHeaderLine1(line1);
    ASSERT_TRUE(first) << c.why << ": " << line1;
    // Date and time come back as one text with a space between them; with both empty that is a
    // single space.
    EXPECT_EQ(first->DateTime, std::string(c.line1[0]) + " " + std::string(c.line1[1])) << c.why;
    EXPECT_EQ(first->Program, c.line1[2]) << c.why;
    EXPECT_EQ(first->Validation, c.validation) << c.why;
    EXPECT_EQ(first->Version, c.line1[3]) << c.why;
    EXPECT_EQ(first->CompilerSettings, c.line1[4]) << c.why;
    const std::string line2 = FillPlaceholders(HEADER_LINE2_FORMAT, {c.line2[0], c.line2[1], c.line2[2]});
    const std::optional<THeaderLine2> second = ParseHeaderLine2(line2);
    ASSERT_TRUE(second) << c.why << ": " << line2;
    EXPECT_EQ(second->OS, c.line2[0]) << c.why;
    EXPECT_EQ(second->CPU, c.line2[1]) << c.why;
    EXPECT_EQ(second->CPUDetails, c.line2[2]) << c.why;
  }
  // Near misses as well as plain ones: a header with a word that is neither of the two kinds, and
  // a second line without its details. Each text goes to both parsers, and neither may accept it.
  for (const char* notAHeader : {"PosEx_RTLFixed\t0\tPassed", "[12/25/26 18:23:01] Running \"q\" fuzzing version 1 with "
                                 "compiler settings: \"x\".", "OS: \"x\". CPU :\"no details\".", ""}) {
    EXPECT_FALSE(ParseHeaderLine1(notAHeader)) << notAHeader;
    EXPECT_FALSE(ParseHeaderLine2(notAHeader)) << notAHeader;
  }
}

}  // namespace
}  // namespace quarvel::testing
