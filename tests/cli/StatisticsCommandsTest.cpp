// The terminal program's repeated benchmark and its comparison of result
// files, run in-process on a table of three small entries (two that answer
// at once, one that faults) and on recorded result files.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "support/CsvReader.h"
#include "support/TemporaryFolder.h"

namespace quarvel::testing {
namespace {

using nlohmann::json;

// The two answering entries ignore the strings, so their times are little more than the cost of a
// call.
int32_t ReturnsZero(CountedString, CountedString, int32_t) { return 0; }
int32_t ReturnsOffset(CountedString, CountedString, int32_t Offset) { return Offset; }
// ud2 is the x86 instruction that is defined as invalid: it raises SIGILL, signal 4, which is
// where the "fault: signal 4" texts below come from. The return is not reached and only completes
// the function.
int32_t FaultsAtOnce(CountedString, CountedString, int32_t) { __asm__ volatile("ud2"); return 0; }

// The order counts: the first entry is the default baseline, and the reference entries are
// reported in this order whatever order the command line names them in.
std::vector<TCandidateUnderTest> SmallTable() {
  return {{"returns offset", ReturnsOffset}, {"returns zero", ReturnsZero}, {"faults", FaultsAtOnce}};
}

// Runs the program in this process and returns its exit code. In the tests below 0 is success, 1 a
// failed entry or a failed comparison gate, 2 a usage error and 3 a file that cannot be used. The
// program name goes in before the pointers are taken, since a later insertion could move the
// strings and leave argv dangling.
int RunCli(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "quarvel-cli");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  return cli::RunTerminalProgram(static_cast<int>(argv.size()), argv.data(), SmallTable());
}

// The folder of recorded files comes from a macro that the build must define. The path does not
// depend on the working folder if that macro is absolute, which matters because the tests work
// inside a temporary folder.
std::string Recorded(const std::string& name) { return std::string(QUARVEL_STATS_RECORDED) + "/" + name; }

TEST(RepeatedBenchTest, RepetitionsGiveMediansIntervalsRanksAndTheSeed) {
  TemporaryFolder folder;
  // Exit code 1 does not mean that nothing was written: the results of all three entries are read
  // back from r.json next.
  EXPECT_EQ(RunCli({"bench", "--all", "--repetitions", "3", "--seed", "42", "--format", "json", "--output", "r.json"}),
            1)
      << "the faulting entry fails the run";
  const json results = json::parse(ReadBytes("r.json"));
  const json& context = results["context"];
  EXPECT_EQ(context["repetitions"], 3);
  EXPECT_EQ(context["seed"], 42);
  EXPECT_EQ(context["clock"], "thread");
  EXPECT_TRUE(context["benchmark_processor"].is_number()) << "pinned";
  EXPECT_TRUE(context["noise_warnings"].is_array());
  // A quiet machine may give no warnings at all, so only the shape of those present is checked,
  // not their number.
  for (const json& warning : context["noise_warnings"]) {
    EXPECT_TRUE(warning["message"].is_string());
    EXPECT_TRUE(warning["size"].is_number());
  }

  const json& entries = results["entries"];
  // The checks below index the entries, so a wrong count must end the test here.
  ASSERT_EQ(entries.size(), 3u);
  // Ranked entries first, by median; the failed one last and unranked.
  EXPECT_EQ(entries[2]["name"], "faults");
  EXPECT_TRUE(entries[2]["failed"].get<bool>());
  EXPECT_TRUE(entries[2]["rank"].is_null());
  // A repeated run gives the bare signal number, without the name that a single run adds in
  // brackets.
  EXPECT_EQ(entries[2]["failure"], "fault: signal 4");
  EXPECT_EQ(entries[2]["note"], "fault: signal 4");
  // Which of the two answering entries is faster is up to the machine, so the loop checks them
  // alike and uses the name only for the trace.
  for (int i = 0; i < 2; ++i) {
    const json& entry = entries[i];
    SCOPED_TRACE(entry["name"].get<std::string>());
    EXPECT_FALSE(entry["failed"].get<bool>());
    EXPECT_EQ(entry["repetitions"], 3);
    ASSERT_EQ(entry["samples_ns"].size(), 3u);
    const json& time = entry["time_per_call_ns"];
    EXPECT_GT(time["minimum"].get<double>(), 0);
    // Three samples: the interval is their range, with coverage 1 - 2/8.
    EXPECT_EQ(time["interval_low"], time["minimum"]);
    EXPECT_EQ(time["interval_high"], time["maximum"]);
    // Each sample falls below the true median with probability one half, so all three lie on the
    // same side with probability 2 * (1/2)^3 = 1/4. In the other 3/4 of cases their range covers
    // the median.
    EXPECT_DOUBLE_EQ(time["interval_coverage"].get<double>(), 0.75);
    EXPECT_LE(time["minimum"].get<double>(), time["median"].get<double>());
    EXPECT_LE(time["median"].get<double>(), time["maximum"].get<double>());
    EXPECT_EQ(entry["thread_time_per_call_ns"]["median"], time["median"]) << "the thread's clock ranks";
    EXPECT_GT(entry["wall_time_per_call_ns"]["median"].get<double>(), 0);
    EXPECT_GT(entry["sub_benchmark_1_ns"]["median"].get<double>(), 0);
    EXPECT_GT(entry["sub_benchmark_2_ns"]["median"].get<double>(), 0);
  }
  // Entries that cannot be told apart may share a rank, so the ranks must not fall but need not
  // rise.
  EXPECT_LE(entries[0]["rank"].get<int>(), entries[1]["rank"].get<int>());
  EXPECT_LE(entries[0]["ratio_to_baseline"]["median"].get<double>(),
            entries[1]["ratio_to_baseline"]["median"].get<double>())
      << "by median ratio to the baseline within a rank";
}

// Walks one small run through each form, then a run with a faulting entry, then the other clock,
// and last the command lines that must be refused. The file names differ throughout because the
// final check counts the files in the folder.
TEST(RepeatedBenchTest, TextAndCsvFormsAndTheUsageErrors) {
  TemporaryFolder folder;
  ASSERT_EQ(RunCli({"bench", "returns zero", "--repetitions", "2", "--seed", "7", "--output", "r.txt"}), 0);
  const std::string text = ReadBytes("r.txt");
  EXPECT_NE(text.find("median ns"), std::string::npos) << text;
  // The summary repeats the seed as an option ready to be typed again.
  EXPECT_NE(text.find("seed 7 (--seed 7 repeats the orders)"), std::string::npos) << text;
  EXPECT_NE(text.find("indistinguishable on this machine"), std::string::npos) << text;

  ASSERT_EQ(RunCli({"bench", "returns zero", "--repetitions", "2", "--format", "csv", "--output", "r.csv"}), 0);
  const CsvRows rows = ReadCsv(ReadBytes("r.csv"));
  ASSERT_EQ(rows.size(), 2u);
  // The lookup below finds a position in the heading and uses it in the data row, which holds only
  // if both have the same length.
  ASSERT_EQ(rows[0].size(), rows[1].size());
  // Columns are found by heading, so a new or moved column does not break these checks. A missing
  // heading is recorded as a failure and gives an empty string, on which std::stod would throw.
  const auto column = [&](const std::string& name) {
    for (std::size_t c = 0; c < rows[0].size(); ++c)
      if (rows[0][c] == name) return rows[1][c];
    ADD_FAILURE() << "no column " << name;
    return std::string();
  };
  EXPECT_EQ(column("name"), "returns zero");
  EXPECT_EQ(column("rank"), "1");
  EXPECT_EQ(column("repetitions"), "2");
  EXPECT_GT(std::stod(column("median_ns")), 0);
  EXPECT_LE(std::stod(column("interval_low_ns")), std::stod(column("median_ns")));
  EXPECT_EQ(column("note"), "");

  // A failed entry still gets its CSV row, although the program ends with 1.
  ASSERT_EQ(RunCli({"bench", "faults", "--repetitions", "2", "--format", "csv", "--output", "f.csv"}), 1);
  const CsvRows failed = ReadCsv(ReadBytes("f.csv"));
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[0].back(), "note");
  EXPECT_EQ(failed[1].back(), "fault: signal 4") << "the failure's reason in the note column";

  ASSERT_EQ(RunCli({"bench", "returns zero", "--repetitions", "2", "--clock", "wall", "--format", "json",
                    "--output", "w.json"}),
            0);
  const json wall = json::parse(ReadBytes("w.json"));
  EXPECT_EQ(wall["context"]["clock"], "wall");
  // time_per_call_ns holds the time of the chosen clock: with --clock wall its median must equal
  // the wall median, just as it equals the thread median by default.
  EXPECT_EQ(wall["entries"][0]["wall_time_per_call_ns"]["median"], wall["entries"][0]["time_per_call_ns"]["median"]);

  // A count of zero, an unknown clock, --cumulative with rounds and a seed that is no number each
  // end with 2.
  EXPECT_EQ(RunCli({"bench", "--repetitions", "0"}), 2);
  EXPECT_EQ(RunCli({"bench", "--repetitions", "2", "--clock", "sundial"}), 2);
  EXPECT_EQ(RunCli({"bench", "--repetitions", "2", "--cumulative"}), 2);
  EXPECT_EQ(RunCli({"bench", "--seed", "minus one", "--repetitions", "2"}), 2);
  // The four files are r.txt, r.csv, f.csv and w.json, all from the runs above.
  EXPECT_EQ(FolderEntries().size(), 4u) << "no file written by a usage error";
}

// A single run of an entry that faults: its reason in the JSON note, the
// CSV's note column and under its row in the text form.
TEST(SingleBenchTest, AFaultingEntryGivesItsReason) {
  TemporaryFolder folder;
  // The faulting entry is named first on purpose of the check below: the order in the results
  // comes from sorting, not from the command line.
  ASSERT_EQ(RunCli({"bench", "faults", "returns zero", "--format", "json", "--output", "b.json"}), 1);
  const json entries = json::parse(ReadBytes("b.json"))["entries"];
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["name"], "returns zero");
  EXPECT_TRUE(entries[0]["note"].is_null());
  EXPECT_EQ(entries[1]["name"], "faults") << "its 9999 total sorts it last";
  EXPECT_TRUE(entries[1]["failed"].get<bool>());
  EXPECT_EQ(entries[1]["note"], "fault: signal 4 (SIGILL)");
  // The total that puts a failed entry last is a sorting value only; the JSON form gives null, so
  // no reader can take it for a score.
  EXPECT_TRUE(entries[1]["total"].is_null());

  ASSERT_EQ(RunCli({"bench", "faults", "--format", "csv", "--output", "b.csv"}), 1);
  const CsvRows rows = ReadCsv(ReadBytes("b.csv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].back(), "note");
  EXPECT_EQ(rows[1].back(), "fault: signal 4 (SIGILL)");

  ASSERT_EQ(RunCli({"bench", "faults", "--output", "b.txt"}), 1);
  // The line ends on both sides show that the reason stands on a line of its own, indented by four
  // blanks.
  EXPECT_NE(ReadBytes("b.txt").find("\n    fault: signal 4 (SIGILL)\n"), std::string::npos) << ReadBytes("b.txt");
}

// Runs the same two entries against both kinds of reference, the geometric mean of the entries and
// a named baseline, and recomputes every round's ratio from the raw samples. It then covers a
// precision target and the combinations of options that are refused.
TEST(RepeatedBenchTest, RatiosToTheReferenceTheNoiseFloorAndTheRawSamples) {
  TemporaryFolder folder;
  // Without --baseline the reference of a round comes from the entries themselves, and its value
  // is stored with the samples.
  ASSERT_EQ(RunCli({"bench", "returns zero", "returns offset", "--repetitions", "6", "--seed", "3", "--format", "json",
                    "--output", "r.json"}),
            0);
  ASSERT_EQ(RunCli({"bench", "returns zero", "returns offset", "--repetitions", "6", "--seed", "3", "--baseline",
                    "returns offset", "--format", "json", "--output", "b.json"}),
            0);
  const json byBaseline = json::parse(ReadBytes("b.json"));
  EXPECT_EQ(byBaseline["context"]["reference"], "returns offset");
  EXPECT_TRUE(byBaseline["context"]["reference_entries"].empty());
  // With a named baseline each round times it before and after the entry and divides by the mean
  // of the two. For example, an entry of 6 ns between baselines of 2 and 4 ns has the ratio 6 / 3
  // = 2. Averaging both sides cancels a steady drift in machine speed during the round.
  for (const json& entry : byBaseline["entries"]) {
    const json& samples = entry["samples"];
    EXPECT_FALSE(samples.contains("reference_ns"));
    for (std::size_t round = 0; round < 6; ++round) {
      const double before = samples["baseline_before_ns"][round], after = samples["baseline_after_ns"][round];
      EXPECT_DOUBLE_EQ(samples["ratio"][round].get<double>(),
                       samples["entry_ns"][round].get<double>() / ((before + after) / 2));
    }
  }
  const json results = json::parse(ReadBytes("r.json"));
  const json& context = results["context"];
  EXPECT_EQ(context["baseline"], "returns offset") << "the table's first entry by default";
  EXPECT_EQ(context["reference"], "the geometric mean of 2 entries");
  // The command line named "returns zero" first, so this also shows that the order of the
  // arguments is not kept.
  EXPECT_EQ(context["reference_entries"], json::array({"returns offset", "returns zero"})) << "in the table's order";
  EXPECT_TRUE(context["two_speeds"].is_array());
  EXPECT_EQ(context["repetitions"], 6);
  EXPECT_GE(context["noise_floor"].get<double>(), 0);
  const json& self = context["baseline_self_ratio"];
  EXPECT_LE(self["interval_low"].get<double>(), self["median"].get<double>());
  // Two entries form a single pair, so there is one comparison.
  EXPECT_EQ(context["paired_comparisons"], 1);
  EXPECT_TRUE(context["not_told_apart_across_groups"].is_array());
  EXPECT_TRUE(context["precision"].is_null());
  // Six rounds make three blocks of two. The extra brackets around the expected object are needed
  // because the preprocessor would otherwise split the macro's arguments at the commas between the
  // braces.
  EXPECT_EQ(context["interval"],
            (json{{"kind", "blocks in this process"}, {"blocks", 3}, {"rounds_per_block", 2}}));
  // The baseline timed against itself appears in the context as baseline_self_ratio and must not
  // add a row here.
  ASSERT_EQ(results["entries"].size(), 2u) << "the A/A pair is no row of its own";
  for (const json& entry : results["entries"]) {
    SCOPED_TRACE(entry["name"].get<std::string>());
    const json& ratio = entry["ratio_to_baseline"];
    EXPECT_LE(ratio["interval_low"].get<double>(), ratio["median"].get<double>());
    EXPECT_LE(ratio["median"].get<double>(), ratio["interval_high"].get<double>());
    // Three blocks of two rounds, in this process (a test's own): the
    // interval of another run's median from the block medians.
    EXPECT_DOUBLE_EQ(ratio["interval_coverage"].get<double>(), 0.95);
    EXPECT_LE(entry["rank"].get<int>(), entry["rank_last"].get<int>());
    const json& samples = entry["samples"];
    ASSERT_EQ(samples["ratio"].size(), 6u);
    // The raw times are given under two names, and both must hold the same list in the same order
    // of rounds.
    EXPECT_EQ(samples["entry_ns"], entry["samples_ns"]);
    ASSERT_EQ(samples["reference_ns"].size(), 6u);
    // Numerator and reference come from the same round, so a change of speed that affects a whole
    // round largely drops out of its ratio.
    for (std::size_t round = 0; round < 6; ++round)
      EXPECT_DOUBLE_EQ(samples["ratio"][round].get<double>(),
                       samples["entry_ns"][round].get<double>() / samples["reference_ns"][round].get<double>());
  }

  // A precision target counts as a repeated run, so --baseline is accepted here without
  // --repetitions, unlike in the refused case below. The baseline need not be among the entries
  // asked for. A target of 90 % is wide enough for a noisy machine, and --max-time bounds the run
  // if it is not met.
  ASSERT_EQ(RunCli({"bench", "returns offset", "--baseline", "returns zero", "--precision", "0.9", "--max-time", "30",
                    "--output", "p.txt"}),
            0);
  const std::string text = ReadBytes("p.txt");
  EXPECT_NE(text.find("timings of the baseline returns zero"), std::string::npos) << text;
  EXPECT_NE(text.find("cannot be told apart on this machine now"), std::string::npos) << text;
  EXPECT_NE(text.find("precision +-90.0%: reached by every entry"), std::string::npos) << text;

  struct TCase {
    std::vector<std::string> arguments;
    const char* why;
  };
  // Each of these ends with 2. That includes the last one, where the options are well formed but
  // the baseline faults: an ordinary faulting entry gives 1, but without a baseline no ratio
  // exists for any entry.
  const TCase refused[] = {
      {{"bench", "--repetitions", "3", "--baseline", "no such entry"}, "an unknown baseline"},
      {{"bench", "--baseline", "returns zero"}, "a baseline without rounds"},
      {{"bench", "--repetitions", "3", "--max-time", "5"}, "a time limit without a precision"},
      {{"bench", "--precision", "0"}, "a precision of nothing"},
      {{"bench", "returns zero", "--repetitions", "3", "--baseline", "faults", "--output", "f.txt"},
       "a baseline that faults gives no ratios"},
  };
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(RunCli(c.arguments), 2);
  }
  // The last case names an output file, and none may be left behind without results in it.
  EXPECT_FALSE(Exists("f.txt"));
}

TEST(CompareCommandTest, RecordedFilesSideBySideWithNotes) {
  TemporaryFolder folder;
  // The first file is the base that the others are divided by, and files[i] in the results follows
  // the order of the arguments. Another version, a missing entry and a failed one only give notes
  // here: without --fail-above the exit code stays 0.
  ASSERT_EQ(RunCli({"compare", Recorded("results-first.json"), Recorded("results-second.json"),
                 Recorded("results-other-version.json"), "--format", "json", "--output", "c.json"}),
            0);
  const json comparison = json::parse(ReadBytes("c.json"));
  EXPECT_EQ(comparison["kind"], "comparison");
  const json& notes = comparison["context"]["notes"];
  // Searches all notes for a fragment, so neither their order nor the rest of their wording
  // matters.
  const auto noted = [&](const std::string& text) {
    for (const json& note : notes)
      if (note.get<std::string>().find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(noted("was written by program version 1.7.0.2")) << notes.dump();
  EXPECT_TRUE(noted("lacks 1 entry of")) << notes.dump();
  EXPECT_TRUE(noted("the benchmark failed for 1 entry: PosEx_Vell_IA32_6_b")) << notes.dump();

  const json& entries = comparison["entries"];
  ASSERT_EQ(entries.size(), 6u) << "five entries and the summary row";
  EXPECT_EQ(entries[1]["name"], "PosEx_Vell_IA32_6_a");
  EXPECT_DOUBLE_EQ(entries[1]["files"][1]["ratio"].get<double>(), 0.5);
  EXPECT_TRUE(entries[1]["files"][2]["ratio"].is_null()) << "a score is not compared with a time";
  // An entry that a file lacks has null in place of its whole side, while one that is present but
  // not comparable keeps its side and has only a null ratio.
  EXPECT_TRUE(entries[3]["files"][1].is_null()) << "missing on the second side";
  const json& summary = entries.back();
  EXPECT_TRUE(summary["summary"].get<bool>());
  // The summary is a geometric mean, in which halving and doubling cancel: ratios of 0.5 and 2
  // give sqrt(0.5 * 2) = 1. Only entries with a ratio are counted, two of the five here.
  EXPECT_DOUBLE_EQ(summary["files"][1]["ratio"].get<double>(), 1.0);
  EXPECT_EQ(summary["files"][1]["entries"], 2);

  ASSERT_EQ(RunCli({"compare", Recorded("results-first.json"), Recorded("results-second.json"), "--output", "c.txt"}),
            0);
  const std::string text = ReadBytes("c.txt");
  EXPECT_NE(text.find("geometric mean"), std::string::npos) << text;
  EXPECT_NE(text.find("0.500"), std::string::npos) << text;
  EXPECT_NE(text.find("note: "), std::string::npos) << text;
}

// A repeated run's entry as compare reads it: a median with its interval.
std::string TimedEntry(const std::string& name, double median, double low, double high) {
  // The name goes in without escaping, so it must hold no quotation mark or backslash.
  // std::to_string writes six decimals, so 9.9 becomes 9.900000.
  return "{\"name\": \"" + name + "\", \"failed\": false, \"time_per_call_ns\": {\"median\": " +
         std::to_string(median) + ", \"interval_low\": " + std::to_string(low) + ", \"interval_high\": " +
         std::to_string(high) + ", \"interval_coverage\": 0.9648}}";
}

// Wraps ready-made entries in the least envelope these tests need. An empty list gives "entries":
// [], which the gate test uses as the empty file.
std::string ResultFile(const std::vector<std::string>& entries) {
  std::string list;
  for (const std::string& entry : entries) list += (list.empty() ? "" : ", ") + entry;
  return "{\"format_version\": 1, \"kind\": \"benchmark\", \"context\": {\"version\": \"1\", \"clock\": \"thread\"}, \"entries\": [" +
         list + "]}";
}

// An entry fails only if its ratio exceeds the limit and its interval leaves no doubt that it is
// slower. The four entries separate these conditions, and the limits 1.05, 1.01 and 1.2 then
// change only which of them fail.
TEST(CompareCommandTest, FailAboveFailsOnlyWhatIsSlowerBeyondTheLimitAndBeyondDoubt) {
  TemporaryFolder folder;
  WriteBytes("old.json", ResultFile({TimedEntry("slower", 10, 9.9, 10.1), TimedEntry("doubtful", 10, 9.0, 11.0),
                                     TimedEntry("a little", 10, 9.99, 10.01), TimedEntry("faster", 10, 9.9, 10.1)}));
  WriteBytes("new.json", ResultFile({TimedEntry("slower", 11, 10.9, 11.1), TimedEntry("doubtful", 11, 10.0, 12.0),
                                     TimedEntry("a little", 10.2, 10.19, 10.21), TimedEntry("faster", 9, 8.9, 9.1)}));
  // slower: 1.1, interval 1.079 - 1.121; doubtful: 1.1, but 0.909 - 1.333;
  // a little: 1.02, beyond doubt but under the limit.
  EXPECT_EQ(RunCli({"compare", "old.json", "new.json", "--output", "plain.txt"}), 0) << "no flag, no verdict";
  EXPECT_EQ(RunCli({"compare", "old.json", "new.json", "--fail-above", "1.05", "--format", "json", "--output",
                    "c.json"}),
            1);
  const json context = json::parse(ReadBytes("c.json"))["context"];
  EXPECT_DOUBLE_EQ(context["fail_above"].get<double>(), 1.05);
  ASSERT_EQ(context["regressions"].size(), 1u) << context.dump();
  EXPECT_EQ(context["regressions"][0]["name"], "slower");
  EXPECT_EQ(context["regressions"][0]["file"], "new.json");
  // At 1.01 "a little" fails too: its ratio is 1.02 and its interval starts at 10.19 / 10.01 =
  // 1.018. "doubtful" still passes, since its interval reaches below 1.
  EXPECT_EQ(RunCli({"compare", "old.json", "new.json", "--fail-above", "1.01", "--output", "c.txt"}), 1);
  EXPECT_NE(ReadBytes("c.txt").find("2 slower than 1.010 beyond doubt"), std::string::npos) << ReadBytes("c.txt");
  // At 1.2 even "slower" with its 1.1 is within the limit.
  EXPECT_EQ(RunCli({"compare", "old.json", "new.json", "--fail-above", "1.2", "--output", "c.txt"}), 0);
  EXPECT_EQ(RunCli({"compare", "old.json", "new.json", "--fail-above", "-1"}), 2);
}

// A repeated run's entry with its paired figure: nanoseconds per call and
// the ratio to the run's reference in each of its rounds.
std::string PairedEntry(const std::string& name, double nanoseconds, const std::vector<double>& rounds) {
  // The rounds are sorted in a copy because the samples must keep their order in time. With ten
  // rounds the element at size / 2 is the sixth, the upper of the two middle ones: for Rounds(0.5)
  // that is 0.5 * 1.001 = 0.5005. The range of the rounds serves as the interval.
  std::vector<double> sorted = rounds;
  std::sort(sorted.begin(), sorted.end());
  json entry = json::parse(TimedEntry(name, nanoseconds, nanoseconds * 0.99, nanoseconds * 1.01));
  entry["ratio_to_baseline"] = {{"median", sorted[sorted.size() / 2]},
                                {"interval_low", sorted.front()},
                                {"interval_high", sorted.back()},
                                {"interval_coverage", 0.99}};
  entry["samples"] = {{"ratio", rounds}};
  return entry.dump();
}

// Ten rounds around a centre with a fixed wobble of at most 0.4 %, so every run of the tests sees
// the same figures. Both files use the same wobble, so it cancels between them: each round of
// Rounds(1.05) is 1.05 times that of Rounds(1.0). The scale multiplies all rounds alike, so
// Rounds(1.5, 0.94) is 6 % below Rounds(1.5).
std::vector<double> Rounds(double centre, double scale = 1) {
  std::vector<double> rounds;
  for (double wobble : {-0.004, 0.002, 0.0, 0.003, -0.002, 0.001, -0.003, 0.004, -0.001, 0.0025})
    rounds.push_back(centre * (1 + wobble) * scale);
  return rounds;
}

TEST(CompareCommandTest, TheGateJudgesThePairedFigureAndNamesEachVerdict) {
  // The machine ran 20 % slower for the second file: nanoseconds moved, the
  // paired figures did not, except "slowed", which got 5 % slower. Judged
  // on nanoseconds every entry would be "slower beyond doubt".
  TemporaryFolder folder;
  WriteBytes("old.json", ResultFile({PairedEntry("steady", 10, Rounds(0.5)), PairedEntry("slowed", 20, Rounds(1.0)),
                                     PairedEntry("faster", 30, Rounds(1.5))}));
  // In nanoseconds the ratios are 12 / 10 = 1.2, 25.2 / 20 = 1.26 and 34 / 30 = 1.13, all above
  // the limit of 1.03. In paired figures they are 1, 1.05 and 0.94, so only "slowed" may fail.
  WriteBytes("new.json", ResultFile({PairedEntry("steady", 12, Rounds(0.5)), PairedEntry("slowed", 25.2, Rounds(1.05)),
                                     PairedEntry("faster", 34, Rounds(1.5, 0.94))}));
  EXPECT_EQ(RunCli({"compare", "old.json", "new.json", "--fail-above", "1.03", "--format", "json", "--output",
                    "c.json"}),
            1);
  const json result = json::parse(ReadBytes("c.json"));
  ASSERT_EQ(result["context"]["regressions"].size(), 1u) << result["context"].dump();
  EXPECT_EQ(result["context"]["regressions"][0]["name"], "slowed");
  EXPECT_EQ(result["context"]["compared_files"][1]["compared_on"], "ratio_to_baseline");
  // The summary row is left out because it stands for no single entry; the others are keyed by
  // name, so their order does not matter.
  std::map<std::string, std::string> verdicts;
  for (const json& row : result["entries"])
    if (!row["summary"].get<bool>()) verdicts[row["name"]] = row["files"][1]["text"]["verdict"];
  // Only the start of each verdict is compared. It ends inside the interval, whose lower end must
  // begin with 4 and so lie just under the 5.0 % itself; the remaining digits are left open.
  EXPECT_EQ(verdicts["slowed"].substr(0, 31), "slower beyond doubt by 5.0% (4.") << verdicts["slowed"];
  EXPECT_EQ(verdicts["faster"].substr(0, 28), "faster beyond doubt by 6.0% ") << verdicts["faster"];
  EXPECT_EQ(verdicts["steady"].substr(0, 26), "no difference beyond doubt") << verdicts["steady"];

  // Without paired figures in one file: nanoseconds, with a note that says so.
  WriteBytes("plain.json", ResultFile({TimedEntry("steady", 12, 11.9, 12.1), TimedEntry("slowed", 25.2, 25.1, 25.3),
                                       TimedEntry("faster", 34, 33.9, 34.1)}));
  // Judged on nanoseconds, even the lowest interval ends stay above 1.03: about 1.18, 1.24 and
  // 1.12. All three entries therefore fail, including "faster", which shows how much the choice of
  // figure matters.
  EXPECT_EQ(RunCli({"compare", "old.json", "plain.json", "--fail-above", "1.03", "--output", "c.txt"}), 1);
  const std::string text = ReadBytes("c.txt");
  EXPECT_NE(text.find("plain.json compared on nanoseconds per call"), std::string::npos) << text;
  EXPECT_NE(text.find("plain.json holds no paired figure"), std::string::npos) << text;
  EXPECT_NE(text.find("3 slower than 1.030 beyond doubt"), std::string::npos) << text;
}

// The gate must not pass for want of evidence: an entry that cannot be compared counts against the
// new file just as a slower one does.
TEST(CompareCommandTest, AnEntryFailedOrMissingInTheNewFileAndAnEmptyFileFailTheGate) {
  TemporaryFolder folder;
  WriteBytes("old.json", ResultFile({PairedEntry("a", 10, Rounds(0.5)), PairedEntry("b", 20, Rounds(1.0))}));
  struct TCase {
    std::string file, expected, why;
  };
  const TCase cases[] = {
      {ResultFile({"{\"name\": \"a\", \"failed\": true}", "{\"name\": \"b\", \"failed\": true}"}),
       "failed: a failed in new.json", "every entry failed"},
      {ResultFile({PairedEntry("a", 10, Rounds(0.5))}), "failed: b missing in new.json", "an entry is missing"},
      {ResultFile({}), "failed: new.json holds no entries", "the file is empty"},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.why);
    // The new file is overwritten for each case while old.json stays, with both entries measured.
    WriteBytes("new.json", row.file);
    EXPECT_EQ(RunCli({"compare", "old.json", "new.json", "--fail-above", "1.03", "--output", "c.txt"}), 1);
    EXPECT_NE(ReadBytes("c.txt").find(row.expected), std::string::npos) << ReadBytes("c.txt");
  }
  // The counterpart to the cases above: with the same figures as old.json the gate passes, so the
  // failures come from what those files lacked.
  WriteBytes("new.json", ResultFile({PairedEntry("a", 10, Rounds(0.5)), PairedEntry("b", 20, Rounds(1.0))}));
  EXPECT_EQ(RunCli({"compare", "old.json", "new.json", "--fail-above", "1.03", "--output", "c.txt"}), 0)
      << ReadBytes("c.txt");
}

// A name of a megabyte is shown cut in the text table, so that no row is
// padded to its width; the JSON keeps it whole.
TEST(CompareCommandTest, AHugeNameIsCutInTheTextTable) {
  TemporaryFolder folder;
  // 1 << 20 is 1048576 characters, far more than the whole text table may take below.
  const std::string name(1 << 20, 'n');
  const std::string results = "{\"format_version\": 1, \"kind\": \"benchmark\", \"entries\": [{\"name\": \"PosEx_RTLFixed\", \"total\": 10}, "
                              "{\"name\": \"" + name + "\", \"total\": 20}]}";
  WriteBytes("a.json", results);
  // The file is compared with itself, so the gate and the ratios play no part. It also has no
  // context and holds plain totals, and must still be readable.
  ASSERT_EQ(RunCli({"compare", "a.json", "a.json", "--output", "c.txt"}), 0);
  const std::string text = ReadBytes("c.txt");
  // A single row padded to the full width of the name would exceed this limit hundreds of times
  // over.
  EXPECT_LT(text.size(), 4000u);
  // The first 60 characters are kept and followed by three dots. A failure prints only the start
  // of the text, in case the cut did not work.
  EXPECT_NE(text.find(std::string(60, 'n') + "..."), std::string::npos) << text.substr(0, 400);
  ASSERT_EQ(RunCli({"compare", "a.json", "a.json", "--format", "json", "--output", "c.json"}), 0);
  EXPECT_EQ(json::parse(ReadBytes("c.json"))["entries"][1]["name"], name);
}

// Too few files is a mistake in the command line and gives 2. A file that is absent or holds
// another kind of result gives 3, even though the validation file is well-formed JSON with the
// right format version.
TEST(CompareCommandTest, TooFewUnreadableOrForeignFilesAreRefused) {
  TemporaryFolder folder;
  WriteBytes("validation.json", "{\"format_version\": 1, \"kind\": \"validation\", \"entries\": []}");
  EXPECT_EQ(RunCli({"compare", Recorded("results-first.json")}), 2);
  EXPECT_EQ(RunCli({"compare", Recorded("results-first.json"), "absent.json"}), 3);
  EXPECT_EQ(RunCli({"compare", Recorded("results-first.json"), "validation.json", "--output", "c.txt"}), 3);
  EXPECT_FALSE(Exists("c.txt"));
}

}  // namespace
}  // namespace quarvel::testing
