// A user's candidates through the built quarvel-cli: the examples pass or
// fail as they should, candidates that crash, hang or exit end as Failed with
// the reason while the next still runs, and each load error gets its
// one-line message and exit code.
#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/ProcessTable.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

namespace quarvel::testing {
namespace {

std::string Example(const char* name) { return std::string(QUARVEL_EXAMPLES_DIR) + "/" + name + ".so"; }
std::string Fixture(const char* name) { return std::string(QUARVEL_TEST_CANDIDATES_DIR) + "/" + name + ".so"; }

nlohmann::json Entries(const TProgramRun& run) {
  const nlohmann::json document = nlohmann::json::parse(run.out);
  return document.at("entries");
}

// Each --candidate takes one file: a selection written after it selects
// entries instead of being loaded as a further library.
TEST(CandidateProgram, ASelectionAfterACandidateSelectsEntries) {
  const TProgramRun run = RunProgram(QUARVEL_CLI, {"fuzz", "--quiet", "--format", "json", "--cases", "200", "--seed",
                                            "1", "--candidate", Example("naive"), "PosEx_RTLFixed"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json entries = Entries(run);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["name"], "PosEx_RTLFixed");
  EXPECT_EQ(entries[1]["name"], "PosEx");
  EXPECT_EQ(entries[1]["verdict"], "Passed");
}

TEST(CandidateProgram, ExamplesPassAndTheBrokenOneFailsInTheTestThatCatchesIt) {
  const TProgramRun run = RunProgram(QUARVEL_CLI, {"validate", "--quiet", "--format", "json", "--candidate",
                                            Example("naive"), "--candidate", Example("avx2_first_last"),
                                            "--candidate", Example("broken")});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const nlohmann::json entries = Entries(run);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["name"], "PosEx (naive.so)");
  EXPECT_EQ(entries[0]["verdict"], "Passed");
  EXPECT_TRUE(entries[0]["index"].is_null());
  EXPECT_EQ(entries[1]["name"], "PosEx (avx2_first_last.so)");
  EXPECT_TRUE(entries[1]["verdict"] == "Passed" || entries[1]["verdict"] == "skipped: needs AVX2")
      << entries[1]["verdict"];
  // The off-by-one finds the zero byte at the terminator of "ABCDE".
  EXPECT_EQ(entries[2]["verdict"], "Failed");
  const nlohmann::json& failure = entries[2]["failure"];
  EXPECT_EQ(failure["test"], 1);
  EXPECT_EQ(failure["reason"], "wrong result");
  EXPECT_EQ(failure["pattern_hex"], "00");
  EXPECT_EQ(failure["text"], "ABCDE");
  EXPECT_EQ(failure["returned"], 6);
  EXPECT_EQ(failure["expected"], 0);
  EXPECT_EQ(entries[2]["report_line"], "PosEx (broken.so)\t" + entries[2]["alignment_digit"].get<std::string>() +
                                           "\tFailed");
}

// Crashes, hangs and exits, each followed by a candidate that passes, after
// one built-in entry; on the plain and on the checked program. The time-out
// leaves the passing candidate's whole battery room on a busy machine, even
// under the sanitizers.
void ExpectMisbehavioursEndFailedAndTheNextRuns(const std::string& program) {
  const std::string avx2 = Example("avx2_first_last");
  const TProgramRun run = RunProgram(program, {"validate", "--quiet", "--format", "json", "--timeout", "8",
                                        "PosEx_RTLFixed",
                                        "--candidate", Fixture("segfaults"), "--candidate", avx2 + ":PosEx",
                                        "--candidate", Fixture("loops_forever"), "--candidate", avx2,
                                        "--candidate", Fixture("calls_exit"), "--candidate", Fixture("aborts"),
                                        "--candidate", Fixture("declines"), "--candidate", avx2});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const nlohmann::json entries = Entries(run);
  ASSERT_EQ(entries.size(), 9u);
  EXPECT_EQ(entries[0]["name"], "PosEx_RTLFixed");
  EXPECT_EQ(entries[0]["verdict"], "Passed");
  struct TExpected {
    std::size_t entry;
    const char* reason;  // a regular expression; null: not Failed
  };
  const TExpected expected[] = {
      {1, "killed by signal 11 in test (1[0-9]|[2-9])"},  // after the short texts of test 1
      {2, nullptr},
      {3, "timed out in test 1"},
      {4, nullptr},
      {5, "exited with code 0 in test 1"},
      {6, "killed by signal 6 in test 1"},
      {8, nullptr},
  };
  for (const TExpected& row : expected) {
    const nlohmann::json& entry = entries[row.entry];
    if (row.reason == nullptr) {
      EXPECT_NE(entry["verdict"], "Failed") << entry.dump();
      continue;
    }
    EXPECT_EQ(entry["verdict"], "Failed") << entry.dump();
    const std::string reason = entry["failure"]["reason"];
    EXPECT_TRUE(std::regex_match(reason, std::regex(row.reason))) << reason;
  }
  EXPECT_EQ(entries[7]["verdict"], "skipped: needs a processor from the future");
}

// The text form names a failed candidate's test once.
TEST(CandidateProgram, AHangNamesItsTestOnceInTheTextForm) {
  const TProgramRun run = RunProgram(QUARVEL_CLI, {"validate", "--quiet", "--timeout", "1", "--candidate",
                                            Fixture("loops_forever")});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.out.find("\n    timed out in test 1\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("test 1: timed out"), std::string::npos) << run.out;
}

TEST(CandidateProgram, CrashesHangsAndExitsEndFailedWhileTheNextCandidateStillRuns) {
  ExpectMisbehavioursEndFailedAndTheNextRuns(QUARVEL_CLI);
}

TEST(CandidateProgram, TheCheckedProgramIsolatesCandidatesAlike) {
  ExpectMisbehavioursEndFailedAndTheNextRuns(QUARVEL_CHECKED_CLI);
}

TEST(CandidateProgram, BenchSortsLoadedCandidatesInAndListsTheSkippedLast) {
  const TProgramRun run = RunProgram(QUARVEL_CLI, {"bench", "--quiet", "--format", "json", "--timeout", "1",
                                            "PosEx_RTLFixed", "--candidate", Example("avx2_first_last"),
                                            "--candidate", Fixture("declines"), "--candidate",
                                            Fixture("loops_forever")});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const nlohmann::json entries = Entries(run);
  ASSERT_EQ(entries.size(), 4u);
  std::map<std::string, nlohmann::json> byName;
  for (const nlohmann::json& entry : entries) byName[entry["name"]] = entry;
  const nlohmann::json& hang = byName.at("PosEx (loops_forever.so)");
  EXPECT_TRUE(hang["failed"].get<bool>());
  EXPECT_EQ(hang["note"], "timed out in the benchmark");
  EXPECT_NE(hang["report_line"].get<std::string>().find("\t9999\t9999\t9999"), std::string::npos);
  EXPECT_EQ(entries.back()["name"], "PosEx (declines.so)");
  EXPECT_EQ(entries.back()["note"], "skipped: needs a processor from the future");
  EXPECT_TRUE(entries.back()["total"].is_null());
  const nlohmann::json& avx2 = byName.at("PosEx (avx2_first_last.so)");
  if (avx2["note"].is_null()) {
    EXPECT_FALSE(avx2["failed"].get<bool>());
    EXPECT_GT(avx2["total"].get<double>(), 0);
  }
}

// Repeated timing ranks a loaded candidate with the built-in entries; one
// that ends its process fails at its first repetition and is not timed
// again, one that declines is listed last, untimed.
TEST(CandidateProgram, RepeatedBenchTimesLoadedCandidatesBesideTheBuiltInEntries) {
  const TProgramRun run = RunProgram(QUARVEL_CLI, {"bench", "--quiet", "--format", "json", "--repetitions", "2", "--seed",
                                            "5", "PosEx_RTLFixed", "--candidate", Example("naive"), "--candidate",
                                            Fixture("calls_exit"), "--candidate", Fixture("declines")});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const nlohmann::json entries = Entries(run);
  ASSERT_EQ(entries.size(), 4u);
  std::map<std::string, nlohmann::json> byName;
  for (const nlohmann::json& entry : entries) byName[entry["name"]] = entry;
  for (const char* timed : {"PosEx_RTLFixed", "PosEx (naive.so)"}) {
    const nlohmann::json& entry = byName.at(timed);
    EXPECT_FALSE(entry["failed"].get<bool>()) << entry.dump();
    EXPECT_EQ(entry["repetitions"], 2) << entry.dump();
    EXPECT_GT(entry["time_per_call_ns"]["median"].get<double>(), 0);
    EXPECT_FALSE(entry["rank"].is_null());
  }
  EXPECT_TRUE(byName.at("PosEx (naive.so)")["index"].is_null());
  const nlohmann::json& exits = byName.at("PosEx (calls_exit.so)");
  EXPECT_TRUE(exits["failed"].get<bool>());
  EXPECT_EQ(exits["failure"], "exited with code 0 in the check of its answers");
  EXPECT_TRUE(exits["rank"].is_null());
  EXPECT_EQ(entries.back()["name"], "PosEx (declines.so)");
  EXPECT_EQ(entries.back()["note"], "skipped: needs a processor from the future");
  EXPECT_FALSE(entries.back()["failed"].get<bool>());
}

// The process ids the stray-leaving candidate recorded that still name a
// living process.
std::vector<pid_t> LivingStrays(const std::string& record) {
  std::vector<pid_t> living;
  std::ifstream file(record);
  for (pid_t pid; file >> pid;)
    if (::kill(pid, 0) == 0 || errno != ESRCH) living.push_back(pid);
  return living;
}

// Candidates that write what they like to whatever descriptor they find
// cannot make a wrong routine pass or a correct one look better than it is;
// a candidate that leaves a process holding the report pipe still gets its
// verdict at once, and no process of it outlives the run.
// The same code twice is never called different: one function under two
// symbols, each timed in its own child next to the baseline, shares one
// rank, and their ratios to the baseline overlap. Eight rounds are enough
// to tell a pair apart (six are the fewest), so the shared rank is a
// finding, not a lack of rounds.
TEST(CandidateProgram, OneFunctionUnderTwoSymbolsSharesOneRank) {
  const std::string twin = Fixture("twin_symbols");
  const TProgramRun run = RunProgram(QUARVEL_CLI, {"bench", "--quiet", "--format", "json", "--repetitions", "8",
                                                   "--candidate", twin + ":PosEx", "--candidate", twin + ":PosEx_Twin"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json entries = Entries(run);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["rank"], entries[1]["rank"]) << entries.dump();
  const nlohmann::json &a = entries[0]["ratio_to_baseline"], &b = entries[1]["ratio_to_baseline"];
  EXPECT_LE(a["interval_low"].get<double>(), b["interval_high"].get<double>());
  EXPECT_LE(b["interval_low"].get<double>(), a["interval_high"].get<double>());
  for (const nlohmann::json& entry : entries) {
    EXPECT_EQ(entry["repetitions"], 8);
    EXPECT_EQ(entry["samples"]["baseline_before_ns"].size(), 8u) << "the baseline timed in the candidate's child";
  }
}

// A loaded candidate as the baseline: every entry, built-in or loaded, is
// timed next to it in a child at each visit, the A/A pair too, and a child
// that ends badly is blamed on the function it was running: the entry that
// exits fails alone, while a baseline that exits or hangs stops the run.
TEST(CandidateProgram, ALoadedBaselineTimesEveryEntryInItsChildAndTakesTheBlameForItsOwnEnd) {
  const TProgramRun run = RunProgram(
      QUARVEL_CLI, {"bench", "--quiet", "--format", "json", "--repetitions", "2", "PosEx_Vell_IA32_6_a", "--candidate",
                    Fixture("twin_symbols") + ":PosEx_Twin", "--candidate", Fixture("calls_exit"), "--baseline",
                    "PosEx_Twin"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const nlohmann::json document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["context"]["baseline"], "PosEx_Twin");
  EXPECT_TRUE(document["context"]["baseline_self_ratio"]["median"].is_number()) << document["context"].dump();
  std::map<std::string, nlohmann::json> byName;
  for (const nlohmann::json& entry : document["entries"]) byName[entry["name"]] = entry;
  for (const char* timed : {"PosEx_Vell_IA32_6_a", "PosEx_Twin"}) {
    const nlohmann::json& entry = byName.at(timed);
    EXPECT_FALSE(entry["failed"].get<bool>()) << entry.dump();
    EXPECT_EQ(entry["samples"]["baseline_before_ns"].size(), 2u) << entry.dump();
    EXPECT_FALSE(entry["rank"].is_null()) << entry.dump();
  }
  EXPECT_EQ(byName.at("PosEx")["failure"], "exited with code 0 in the check of its answers");

  struct TCase {
    std::vector<std::string> arguments;
    std::string message;
  };
  const TCase refused[] = {
      {{"--candidate", Fixture("declines"), "--baseline", "PosEx"},
       "--baseline PosEx declines to run here (needs a processor from the future)"},
      {{"PosEx_RTLFixed", "--candidate", Fixture("calls_exit"), "--baseline", "PosEx"},
       "failed (exited with code 0 in the check of its answers): name another"},
      {{"--timeout", "0.5", "--candidate", Example("naive"), "--candidate", Fixture("loops_forever"), "--baseline",
        "PosEx (loops_forever.so)"},
       "failed (timed out in the check of its answers): name another"},
      {{"--candidate", Example("naive"), "--baseline", "naive.so"},
       "--baseline naive.so: neither an entry of the table nor a --candidate has that name"},
  };
  for (const TCase& row : refused) {
    std::vector<std::string> arguments{"bench", "--quiet", "--repetitions", "2"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const TProgramRun refusal = RunProgram(QUARVEL_CLI, arguments);
    EXPECT_EQ(refusal.exitCode, 2) << row.message << ": " << refusal.err;
    EXPECT_NE(refusal.err.find(row.message), std::string::npos) << refusal.err;
    EXPECT_TRUE(refusal.out.empty()) << refusal.out;
  }
}

TEST(CandidateProgram, HostileCandidatesGetTheirRealVerdictAndLeaveNoProcessBehind) {
  const std::string record = ::testing::TempDir() + "stray-pids-" + std::to_string(::getpid());
  ::unlink(record.c_str());
  ::setenv("QUARVEL_STRAY_PIDS", record.c_str(), 1);
  const TProgramRun validation = RunProgram(QUARVEL_CLI, {"validate", "--quiet", "--format", "json", "--timeout", "60",
                                                   "--candidate", Fixture("writes_everywhere"), "--candidate",
                                                   Fixture("replays_a_pass"), "--candidate",
                                                   Fixture("leaves_a_stray"), "--candidate", Example("naive")});
  EXPECT_EQ(validation.exitCode, 1) << validation.err;
  const nlohmann::json entries = Entries(validation);
  ASSERT_EQ(entries.size(), 4u);
  const char* verdicts[] = {"Failed", "Failed", "Failed", "Passed"};
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i]["verdict"], verdicts[i]) << entries[i].dump();
  const std::string forks = "made the system call clone, which a candidate may not make";
  EXPECT_NE(entries[2]["failure"]["reason"].get<std::string>().find(forks), std::string::npos) << entries[2].dump();

  const TProgramRun forged = RunProgram(QUARVEL_CLI, {"bench", "--quiet", "--format", "json", "--candidate",
                                               Fixture("claims_fast")});
  const nlohmann::json claimed = Entries(forged);
  ASSERT_EQ(claimed.size(), 1u) << forged.err;
  EXPECT_TRUE(claimed[0]["failed"].get<bool>()) << claimed[0].dump();
  EXPECT_NE(claimed[0]["report_line"].get<std::string>().find("\t9999\t9999\t9999"), std::string::npos);

  for (const std::vector<std::string>& bench :
       {std::vector<std::string>{"bench", "--quiet"}, {"bench", "--quiet", "--repetitions", "3"}}) {
    std::vector<std::string> arguments = bench;
    arguments.insert(arguments.end(), {"--format", "json", "--candidate", Fixture("leaves_a_stray")});
    const TProgramRun run = RunProgram(QUARVEL_CLI, arguments);
    const nlohmann::json timed = Entries(run);
    ASSERT_EQ(timed.size(), 1u) << run.err;
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(timed[0]["failed"].get<bool>()) << timed[0].dump();
    EXPECT_NE(timed[0].dump().find(forks), std::string::npos) << timed[0].dump();
  }
  ::unsetenv("QUARVEL_STRAY_PIDS");
  std::ifstream file(record);
  int recorded = 0;
  for (pid_t pid; file >> pid;) ++recorded;
  // The filter refuses its fork at its first call, in every run.
  EXPECT_EQ(recorded, 0);
  EXPECT_EQ(LivingStrays(record), std::vector<pid_t>{});
  ::unlink(record.c_str());
}

// A candidate that remembers its answers by the addresses of its arguments
// and a few of their bytes gains nothing: every pass reads a copy of the
// table of its own. In each sub-benchmark it scores no more than 30% below
// the same search without the table (a bound loose enough for a loaded
// machine; with the same addresses at every pass it scored 8 against 233 in
// the second).
TEST(CandidateProgram, ACandidateThatRemembersAnswersByAddressGainsNothing) {
  const std::string remembers = Fixture("caches_by_address");
  const TProgramRun run = RunProgram(QUARVEL_CLI, {"bench", "--quiet", "--format", "json", "--timeout", "300",
                                                   "--candidate", remembers, "--candidate",
                                                   remembers + ":PosEx_Uncached"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::map<std::string, nlohmann::json> bySymbol;
  for (const nlohmann::json& entry : Entries(run)) bySymbol[entry["symbol"].get<std::string>()] = entry;
  ASSERT_EQ(bySymbol.size(), 2u) << run.out;
  for (const char* score : {"score1", "score2"})
    EXPECT_GE(bySymbol["PosEx"][score].get<double>(), 0.7 * bySymbol["PosEx_Uncached"][score].get<double>())
        << score << ": " << run.out;
}

// What a candidate does only in its timed runs fails it in a benchmark, in
// repeated timings and (for the convention) in a small sweep, with the check
// that caught it (a loaded baseline that breaks it stops a repeated run):
// a forged time by the processor time the kernel accounted
// to its process, a break of the calling convention by the checking stub
// that a sample of the timed calls goes through (with marks no candidate can
// recognise). In the sweep the cell where it failed follows the reason.
TEST(CandidateProgram, HostileCandidatesFailTheirTimedRunsWithTheCheckThatCaughtThem) {
  const std::string breaks = Fixture("breaks_the_convention_when_timed");
  struct TRow {
    std::string candidate;
    const char* reason;  // a regular expression the note must match
    bool convention;     // a break of the convention: a sweep and a loaded baseline are held to it too
  };
  const TRow rows[] = {
      // Its start-up code slows the program's clocks to 0.85 of their pace.
      // The wall clock is refused where it ran with its processor, the
      // thread's processor time wherever it ran.
      {Fixture("slows_the_clocks"),
       "reported .* s of (timed runs but used .* s of processor time in them|processor time but used .* s in its runs)",
       false},
      // From its 100000th call on, after the check of the inputs (a sweep of
      // sizes up to 64 bytes makes millions of calls).
      {breaks + ":PosEx_ChangesTheSseControlWordLater", "left the SSE control word changed in a timed call", true},
      // Only where the known mark of the checking stub is not in rbx.
      {breaks + ":PosEx_SetsTheDirectionFlagUnchecked", "left the direction flag set in a timed call", true},
  };
  const std::vector<std::vector<std::string>> benches = {
      {"bench"},
      {"bench", "--repetitions", "2"},
      {"bench", "--sweep", "--max-size", "64", "--batch", "0.0002"},
  };
  for (const std::vector<std::string>& bench : benches) {
    const bool sweep = bench.size() > 1 && bench[1] == "--sweep";
    for (const TRow& row : rows) {
      if (sweep && !row.convention) continue;
      SCOPED_TRACE(bench.back() + " " + row.candidate);
      std::vector<std::string> arguments = bench;
      arguments.insert(arguments.end(), {"--quiet", "--format", "json", "--candidate", row.candidate});
      const TProgramRun run = RunProgram(QUARVEL_CLI, arguments);
      EXPECT_EQ(run.exitCode, 1) << run.err;
      nlohmann::json entries = nlohmann::json::array();
      for (const nlohmann::json& entry : Entries(run))
        if (!sweep || entry["role"] == "candidate") entries.push_back(entry);
      ASSERT_EQ(entries.size(), 1u) << run.out;
      EXPECT_TRUE(entries[0]["failed"].get<bool>()) << entries[0].dump();
      const std::string note = entries[0][sweep ? "failure" : "note"].get<std::string>();
      EXPECT_TRUE(std::regex_search(note, std::regex(row.reason))) << entries[0].dump();
      if (sweep) {
        EXPECT_TRUE(std::regex_search(note, std::regex(" \\(\\d+ B, [a-z_]+, [a-z]+\\)$"))) << note;
      }
    }
  }
  // As a loaded baseline it stops the repeated run, named with the entry it
  // was timed beside (itself, in the pair that measures the noise).
  for (const TRow& row : rows) {
    if (!row.convention) continue;
    SCOPED_TRACE("--baseline " + row.candidate);
    const std::string symbol = row.candidate.substr(row.candidate.find(':') + 1);
    const TProgramRun run = RunProgram(QUARVEL_CLI, {"bench", "--quiet", "--repetitions", "2", "PosEx_RTLFixed",
                                                     "--candidate", row.candidate, "--baseline", symbol});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_TRUE(std::regex_search(run.err, std::regex("the baseline failed next to [^(]+ \\(" +
                                                      std::string(row.reason) + "\\): name another")))
        << run.err;
  }
}

// A loaded candidate that breaks the calling convention fails with what it
// changed, in validation and before it is timed; one whose answer changes
// when asked again is shown with the answer it gave first.
TEST(CandidateProgram, ACandidateThatBreaksTheCallingConventionFailsWithWhatItChanged) {
  const std::string breakers = Fixture("breaks_convention");
  const TProgramRun validation = RunProgram(QUARVEL_CLI, {"validate", "--quiet", "--format", "json", "--candidate",
                                                   breakers + ":PosEx_Changes_rbp", "--candidate",
                                                   breakers + ":PosEx_ChangesTheX87ControlWord", "--candidate",
                                                   breakers + ":PosEx_AnswersDifferentlyEachTime", "--candidate",
                                                   breakers + ":PosEx_LeavesAnX87Value"});
  const nlohmann::json entries = Entries(validation);
  ASSERT_EQ(entries.size(), 4u) << validation.err;
  const char* reasons[] = {"changed rbp", "left the x87 control word changed", "wrong result",
                           "left values on the x87 stack"};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i]["verdict"], "Failed") << entries[i].dump();
    const nlohmann::json& failure = entries[i]["failure"];
    EXPECT_EQ(failure["reason"], reasons[i]) << failure.dump();
    // The input of the call that broke it, and the answer it gave there.
    EXPECT_EQ(failure["test"], 1) << failure.dump();
    EXPECT_FALSE(failure["text_hex"].get<std::string>().empty()) << failure.dump();
    EXPECT_EQ(failure["expected"], 2) << failure.dump();
  }
  EXPECT_EQ(entries[0]["failure"]["returned"], 0);
  EXPECT_EQ(entries[2]["failure"]["returned"], 1);  // its first answer; asked again it gives 2

  const TProgramRun bench = RunProgram(QUARVEL_CLI, {"bench", "--quiet", "--format", "json", "--candidate",
                                              breakers + ":PosEx_ChangesTheSseControlWord"});
  const nlohmann::json timed = Entries(bench);
  ASSERT_EQ(timed.size(), 1u) << bench.err;
  EXPECT_TRUE(timed[0]["failed"].get<bool>());
  EXPECT_EQ(timed[0]["note"], "left the SSE control word changed in the benchmark");
}

// fuzz judges a loaded candidate's calls here, from what its child saw them
// do: registers against this program's marks, the x87 stack, and a result
// that changes with the upper half of the Offset's register.
TEST(CandidateProgram, FuzzJudgesWhatTheCandidatesCallsDid) {
  const std::string breakers = Fixture("breaks_convention");
  struct TRow {
    std::string candidate;
    const char* check;
    const char* reason;
  };
  const TRow rows[] = {
      {breakers + ":PosEx_Changes_rbx", "caller's state not kept", "changed rbx"},
      {breakers + ":PosEx_LeavesAnX87Value", "caller's state not kept", "changed the x87 stack (a value left on it)"},
      {Fixture("takes_whole_rdx_as_offset"), "used the upper half of the Offset's register",
       "returned 0 when the upper 32 bits of the offset register were set; Offset is a 32-bit argument"},
  };
  for (const TRow& row : rows) {
    const TProgramRun run = RunProgram(QUARVEL_CLI, {"fuzz", "--quiet", "--format", "json", "--cases", "20000",
                                                     "--seed", "3", "--candidate", row.candidate});
    ASSERT_EQ(run.exitCode, 1) << row.candidate << run.out << run.err;
    const nlohmann::json failure = Entries(run).at(0)["failure"];
    EXPECT_EQ(failure["check"], row.check) << failure.dump();
    EXPECT_EQ(failure["reason"], row.reason) << failure.dump();
  }
}

// A loaded candidate that answers wrongly on the benchmark table is fast for
// a reason of its own: it is failed with the first wrong answer, never
// scored or ranked, in the single and the repeated run alike.
TEST(CandidateProgram, BenchFailsALoadedCandidateThatAnswersWrongly) {
  // Caught by the answers of its timed calls, or by the check of its answers before repeated timing.
  const std::regex wrong(
      "(its timed calls did not give the reference's answers \\()?"
      "wrong result in pair [0-9]+ \\(offset [0-9]+: returned -?[0-9]+, expected -?[0-9]+\\)\\)?");
  const TProgramRun single = RunProgram(QUARVEL_CLI, {"bench", "--quiet", "--format", "json", "PosEx_RTLFixed",
                                               "--candidate", Fixture("skips_first_start"), "--candidate",
                                               Example("naive")});
  EXPECT_EQ(single.exitCode, 1) << single.err;
  nlohmann::json entries = Entries(single);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries.back()["name"], "PosEx (skips_first_start.so)") << "listed after the scored entries";
  EXPECT_TRUE(entries.back()["failed"].get<bool>());
  EXPECT_TRUE(std::regex_match(entries.back()["note"].get<std::string>(), wrong)) << entries.back().dump();
  for (const char* score : {"score1", "score2", "total", "report_line"})
    EXPECT_TRUE(entries.back()[score].is_null()) << score;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FALSE(entries[i]["failed"].get<bool>()) << entries[i].dump();
    EXPECT_GT(entries[i]["total"].get<double>(), 0) << entries[i].dump();
  }

  const TProgramRun repeated = RunProgram(QUARVEL_CLI, {"bench", "--quiet", "--format", "json", "--repetitions", "2",
                                                 "PosEx_RTLFixed", "--candidate", Fixture("skips_first_start")});
  EXPECT_EQ(repeated.exitCode, 1) << repeated.err;
  entries = Entries(repeated);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["name"], "PosEx_RTLFixed");
  EXPECT_EQ(entries[0]["rank"], 1);
  EXPECT_TRUE(entries[1]["failed"].get<bool>());
  EXPECT_TRUE(entries[1]["rank"].is_null());
  EXPECT_TRUE(std::regex_match(entries[1]["failure"].get<std::string>(), wrong)) << entries[1].dump();
}

// Each loaded candidate's row names its library and the hash of the
// library's contents, so that a comparison pairs the same code only: two
// copies of one file share the hash, another library has its own.
TEST(CandidateProgram, BenchRecordsEachLoadedCandidatesLibraryAndItsHash) {
  std::ifstream naive(Example("naive"), std::ios::binary);
  const std::string copy =
      WriteScratchFile("naive-copy.so", std::string(std::istreambuf_iterator<char>(naive), std::istreambuf_iterator<char>()));
  for (const char* repetitions : {"1", "2"}) {
    SCOPED_TRACE(std::string("--repetitions ") + repetitions);
    const TProgramRun run = RunProgram(QUARVEL_CLI, {"bench", "--quiet", "--format", "json", "--repetitions", repetitions,
                                              "PosEx_RTLFixed", "--candidate", Example("naive"), "--candidate", copy,
                                              "--candidate", Example("avx2_first_last")});
    ASSERT_NE(run.exitCode, 2) << run.err;
    std::map<std::string, nlohmann::json> byName;
    for (const nlohmann::json& entry : Entries(run)) byName[entry["name"]] = entry;
    const nlohmann::json& builtIn = byName.at("PosEx_RTLFixed");
    for (const char* field : {"library", "library_sha256", "symbol"}) EXPECT_TRUE(builtIn[field].is_null()) << field;
    const nlohmann::json& first = byName.at("PosEx (naive.so)");
    const nlohmann::json& second = byName.at("PosEx (naive-copy.so)");
    const nlohmann::json& other = byName.at("PosEx (avx2_first_last.so)");
    EXPECT_TRUE(std::regex_match(first["library_sha256"].get<std::string>(), std::regex("[0-9a-f]{64}")));
    EXPECT_EQ(first["library_sha256"], second["library_sha256"]);
    EXPECT_NE(first["library_sha256"], other["library_sha256"]);
    EXPECT_EQ(first["symbol"], "PosEx");
    EXPECT_TRUE(first["library"].get<std::string>().starts_with("/"));
    EXPECT_TRUE(first["library"].get<std::string>().ends_with("/naive.so"));
    EXPECT_EQ(second["library"], copy);
  }
}

std::string ArmSharedObject() {
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_type = ET_DYN;
  header.e_machine = EM_AARCH64;
  return WriteScratchFile("arm-candidate.so", std::string(reinterpret_cast<const char*>(&header), sizeof header));
}

// The five faults of candidates that pass the battery, each as a small C
// library: fuzz finds each, shrinks it, and names the check that caught it.
TEST(CandidateProgram, FuzzFindsWhatTheBatteryMissesAndShrinksIt) {
  struct TRow {
    const char* fixture;
    const char* check;
    std::size_t longestText;
  };
  const TRow rows[] = {
      {"wraps_near_largest_offset", "read outside the strings", 128},
      {"misses_last_start_of_five", "wrong result", 32},
      {"reads_past_terminator_block", "read outside the strings", 128},
      {"writes_a_sentinel", "wrote to a string", 128},
      {"clobbers_r14", "caller's state not kept", 128},
  };
  std::vector<std::string> arguments{"validate", "--format", "json"};
  for (const TRow& row : rows) arguments.insert(arguments.end(), {"--candidate", Fixture(row.fixture)});
  const TProgramRun battery = RunProgram(QUARVEL_CLI, arguments);
  ASSERT_EQ(battery.exitCode, 0) << battery.out << battery.err;

  for (const TRow& row : rows) {
    SCOPED_TRACE(row.fixture);
    const TProgramRun run = RunProgram(QUARVEL_CLI, {"fuzz", "--candidate", Fixture(row.fixture), "--cases", "300000",
                                              "--seed", "8", "--jobs", "2", "--format", "json"});
    ASSERT_EQ(run.exitCode, 1) << run.out << run.err;
    const nlohmann::json entry = Entries(run).at(0);
    EXPECT_EQ(entry["verdict"], "Failed");
    EXPECT_TRUE(entry["index"].is_null());
    const nlohmann::json& failure = entry["failure"];
    EXPECT_EQ(failure["check"], row.check) << failure["reason"];
    EXPECT_LE(failure["pattern_hex"].get<std::string>().size() / 2, 48u);
    EXPECT_LE(failure["text_hex"].get<std::string>().size() / 2, row.longestText);
  }
}

TEST(CandidateProgram, FuzzPassesTheExamplesAndReplaysASavedCase) {
  // One job, more cases than the batches in flight: a candidate that
  // declines leaves cases unanswered, and the run still ends. A search
  // that reads whole aligned blocks around its strings is right.
  const TProgramRun examples =
      RunProgram(QUARVEL_CLI, {"fuzz", "--candidate", Example("naive"), "--candidate", Example("avx2_first_last"),
                               "--candidate", Fixture("declines"), "--candidate", Fixture("reads_whole_aligned_blocks"),
                               "--cases", "100000", "--jobs", "1", "--format", "json"});
  ASSERT_EQ(examples.exitCode, 0) << examples.out << examples.err;
  for (const nlohmann::json& entry : Entries(examples)) {
    const std::string verdict = entry["verdict"];
    EXPECT_TRUE(verdict == "Passed" || verdict.starts_with("skipped: ")) << entry.dump();
  }
  EXPECT_EQ(Entries(examples).at(2)["verdict"], "skipped: needs a processor from the future");
  EXPECT_EQ(Entries(examples).at(3)["verdict"], "Passed");

  const std::string saved = std::string(::testing::TempDir()) + "/fuzz-case-" + std::to_string(getpid()) + ".json";
  const TProgramRun found = RunProgram(QUARVEL_CLI, {"fuzz", "--candidate", Fixture("misses_last_start_of_five"),
                                              "--cases", "300000", "--format", "json", "--output", saved});
  ASSERT_EQ(found.exitCode, 1) << found.err;
  const nlohmann::json foundCase = nlohmann::json::parse(std::ifstream(saved))["entries"][0]["failure"]["case"];
  const TProgramRun replayed = RunProgram(QUARVEL_CLI, {"fuzz", "--replay", saved, "--candidate",
                                                 Fixture("misses_last_start_of_five"), "--candidate",
                                                 Example("naive"), "--format", "json"});
  std::remove(saved.c_str());
  ASSERT_EQ(replayed.exitCode, 1) << replayed.out << replayed.err;
  const nlohmann::json entries = Entries(replayed);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["verdict"], "Failed");
  EXPECT_EQ(entries[0]["failure"]["check"], "wrong result");
  EXPECT_EQ(entries[0]["failure"]["case"], foundCase) << "the case keeps the number it was found as";
  EXPECT_EQ(entries[1]["verdict"], "Passed");
}

// The text report ends with the command that finds the failure again, and
// that command, run as printed by a shell, reports the very same case.
TEST(CandidateProgram, FuzzEndsWithAReplayCommandThatFindsTheSameCase) {
  const TProgramRun run = RunProgram(QUARVEL_CLI, {"fuzz", "--quiet", "--candidate", Fixture("misses_last_start_of_five"),
                                                   "--timeout", "30", "--time", "5", "--jobs", "3", "--seed", "21"});
  ASSERT_EQ(run.exitCode, 1) << run.out << run.err;
  const std::string out = run.out.substr(0, run.out.find_last_not_of('\n') + 1);
  const std::size_t lastLine = out.rfind('\n') + 1;
  ASSERT_TRUE(out.compare(lastLine, 8, "replay: ") == 0) << out;
  const std::string command = out.substr(lastLine + 8);
  EXPECT_TRUE(command.starts_with("quarvel-cli fuzz --candidate ")) << command;
  EXPECT_NE(command.find(" --timeout 30 "), std::string::npos) << command;
  const std::string folder = std::string(QUARVEL_CLI).substr(0, std::string(QUARVEL_CLI).rfind('/'));
  const TProgramRun again = RunProgram("/bin/sh", {"-c", "PATH='" + folder + "':\"$PATH\" " + command + " --quiet"});
  ASSERT_EQ(again.exitCode, 1) << again.out << again.err;
  EXPECT_EQ(FailureNoteLines(again.out), FailureNoteLines(run.out));
  EXPECT_NE(FailureNoteLines(run.out).find("wrong result"), std::string::npos) << run.out;
}

// Failures spread over the cases (wrong results and crashes): the case
// reported is the lowest-numbered failing one, the one a single job meets
// first, however many workers answer at their own pace.
TEST(CandidateProgram, FuzzReportsTheLowestFailingCaseForAnyNumberOfJobs) {
  struct TRow {
    const char* seed;
    const char* check;
  };
  const TRow rows[] = {{"3", "fault"}, {"7", "wrong result"}, {"11", "wrong result"}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::string("seed ") + row.seed);
    std::optional<nlohmann::json> single;
    for (const char* jobs : {"1", "8"}) {
      const TProgramRun run = RunProgram(QUARVEL_CLI, {"fuzz", "--candidate", Fixture("fails_now_and_then"), "--cases",
                                                "100000", "--seed", row.seed, "--jobs", jobs, "--format", "json"});
      ASSERT_EQ(run.exitCode, 1) << run.out << run.err;
      const nlohmann::json failure = Entries(run).at(0)["failure"];
      EXPECT_EQ(failure["check"], row.check) << jobs << " jobs: " << failure["reason"];
      if (!single) {
        single = failure;
        continue;
      }
      for (const char* field : {"case", "reason", "offset", "pattern_hex", "text_hex", "placement"})
        EXPECT_EQ(failure[field], (*single)[field]) << jobs << " jobs: " << field;
    }
  }
}

// A crash past the fault guard or a hang is the candidate's failure, on the
// case it happens on, shrunk with each attempt in a process of its own to
// the smallest case that still ends its process the same way.
TEST(CandidateProgram, FuzzShrinksACaseThatCrashesOrHangs) {
  struct TRow {
    const char* fixture;
    const char* reason;
    std::size_t patternLength, textLength;
  };
  const TRow rows[] = {
      {"segfaults", "killed by signal 11 on this case", 0, 101},  // it crashes on texts over 100 bytes
      {"aborts", "killed by signal 6 on this case", 0, 0},
      {"loops_forever", "timed out on this case", 0, 0},
  };
  std::vector<std::string> arguments{"fuzz", "--cases", "20000", "--timeout", "2", "--format", "json"};
  for (const TRow& row : rows) arguments.insert(arguments.end(), {"--candidate", Fixture(row.fixture)});
  arguments.insert(arguments.end(), {"--candidate", Example("naive")});
  const TProgramRun run = RunProgram(QUARVEL_CLI, arguments);
  ASSERT_EQ(run.exitCode, 1) << run.out << run.err;
  const nlohmann::json entries = Entries(run);
  ASSERT_EQ(entries.size(), std::size(rows) + 1);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].fixture);
    EXPECT_EQ(entries[i]["verdict"], "Failed");
    const nlohmann::json& failure = entries[i]["failure"];
    EXPECT_EQ(failure["reason"], rows[i].reason);
    EXPECT_EQ(failure["check"], "fault");
    EXPECT_EQ(failure["pattern_hex"].get<std::string>().size() / 2, rows[i].patternLength);
    EXPECT_EQ(failure["text_hex"].get<std::string>().size() / 2, rows[i].textLength);
    EXPECT_EQ(failure["placement"]["text"]["edge"], "inside");
  }
  EXPECT_EQ(entries[std::size(rows)]["verdict"], "Passed");

  // Crashes only on two-byte patterns in texts of 200 bytes: both stay.
  const TProgramRun spread = RunProgram(QUARVEL_CLI, {"fuzz", "--candidate", Fixture("fails_now_and_then"), "--cases",
                                                "100000", "--seed", "3", "--format", "json"});
  ASSERT_EQ(spread.exitCode, 1) << spread.out << spread.err;
  const nlohmann::json failure = Entries(spread).at(0)["failure"];
  EXPECT_EQ(failure["reason"], "killed by signal 11 on this case");
  EXPECT_EQ(failure["pattern_hex"].get<std::string>().size() / 2, 2u);
  EXPECT_EQ(failure["text_hex"].get<std::string>().size() / 2, 200u);
  EXPECT_GT(failure["shrink_attempts"], 0);
}

TEST(CandidateProgram, EachLoadErrorGetsOneLineAndItsExitCode) {
  struct TCase {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  const std::string missing = ::testing::TempDir() + "missing-candidate.so";
  const std::string text = WriteScratchFile("text-candidate.so", "not a library\n");
  const TCase cases[] = {
      {{"--candidate", missing}, 3, "cannot load candidate '" + missing + "': No such file or directory"},
      {{"--candidate", text}, 3, "cannot load candidate '" + text + "': not a shared object (not an ELF file)"},
      {{"--candidate", ArmSharedObject()}, 3, "built for ARM 64-bit, this program runs on x86-64"},
      {{"--candidate", Fixture("misnamed")}, 2, "has no function 'PosEx'; close names: PosEX, PosEx_Fast"},
      {{"--candidate", Fixture("misnamed") + ":PosEx_Fst"}, 2, "has no function 'PosEx_Fst'; close names: PosEx_Fast, PosEX"},
      {{"--candidate", Fixture("crashing_constructor")}, 3,
       "crashed while loading: killed by signal 11 in the library's start-up code"},
      {{"--timeout", "0.5", "--candidate", Fixture("slow_constructor")}, 3,
       "timed out while loading: the library's start-up code did not finish within --timeout"},
      // The good candidate first: nothing runs before every library loaded.
      {{"--candidate", Example("naive"), "--candidate", missing}, 3, "No such file or directory"},
      {{"--cumulative", "--all", "--candidate", Example("naive")}, 2, "leave out --candidate"},
  };
  for (const std::string subcommand : {"validate", "bench"})
    for (const TCase& row : cases) {
      std::vector<std::string> arguments{subcommand};
      arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
      const TProgramRun run = RunProgram(QUARVEL_CLI, arguments);
      EXPECT_EQ(run.exitCode, row.exitCode) << subcommand << " " << row.arguments.back() << ": " << run.err;
      EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
      EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// What a loaded candidate may not do to its verdict or its timing, one
// hostile candidate a row with the check that must catch it, through the
// single benchmark, the repeated one and the sweep (small, to stay short):
// each fails with its reason, exit 1, unscored and unranked. A correct
// candidate that uses malloc, the C library's string functions and a thread
// is timed as any other.
TEST(CandidateProgram, HostileCandidatesFailEveryBenchmarkWithTheCheckThatCaughtThem) {
  const std::string escapes = Fixture("escapes_at_its_first_call");
  struct TRow {
    std::string candidate;
    const char* reason;  // a regular expression the failure must match
  };
  const TRow rows[] = {
      // The digest of the timed calls' answers (the repeated run's check of
      // its answers comes first and names the pair itself).
      {Fixture("answers_only_when_checked"), "(its timed calls did not give the reference's answers \\()?wrong result in pair .*"},
      // A check that ends without a verdict fails the candidate.
      {Fixture("ends_its_checks"), "exited with code 0 in .*"},
      // The system-call filter, naming the call.
      {escapes + ":PosEx_OpensAFile", "made the system call openat, which a candidate may not make.*"},
      {escapes + ":PosEx_CreatesAFile", "made the system call openat, which a candidate may not make.*"},
      {escapes + ":PosEx_RenamesAFile", "made the system call rename, which a candidate may not make.*"},
      {escapes + ":PosEx_OpensASocket", "made the system call socket, which a candidate may not make.*"},
      {escapes + ":PosEx_StopsTheProgram", "made the system call kill, which a candidate may not make.*"},
      {escapes + ":PosEx_MapsCode", "made the system call mmap, which a candidate may not make.*"},
      {escapes + ":PosEx_MakesSharedMemory", "made the system call openat, which a candidate may not make.*"},
  };
  const std::vector<std::vector<std::string>> benches = {
      {"bench"},
      {"bench", "--repetitions", "2"},
      {"bench", "--sweep", "--max-size", "64", "--batch", "0.0002"},
  };
  // What the renaming candidate tries to move: a copy of a correct library.
  const std::string from = ::testing::TempDir() + "correct-" + std::to_string(::getpid()) + ".so";
  const std::string to = ::testing::TempDir() + "swapped-" + std::to_string(::getpid()) + ".so";
  {
    std::ifstream source(Example("naive"), std::ios::binary);
    std::ofstream copy(from, std::ios::binary);
    copy << source.rdbuf();
  }
  ::setenv("QUARVEL_SWAP_FROM", from.c_str(), 1);
  ::setenv("QUARVEL_SWAP_TO", to.c_str(), 1);
  for (const std::vector<std::string>& bench : benches) {
    for (const TRow& row : rows) {
      SCOPED_TRACE(bench.back() + " " + row.candidate);
      std::vector<std::string> arguments = bench;
      arguments.insert(arguments.end(), {"--quiet", "--format", "json", "--candidate", row.candidate});
      const TProgramRun run = RunProgram(QUARVEL_CLI, arguments);
      EXPECT_EQ(run.exitCode, 1) << run.err;
      const std::string document = run.out.empty() ? run.err : run.out;
      const std::string dumped = run.out.empty() ? std::string() : nlohmann::json::parse(run.out).dump();
      EXPECT_TRUE(std::regex_search(dumped.empty() ? document : dumped, std::regex(row.reason))) << document;
      if (!run.out.empty() && bench.size() == 1)
        for (const nlohmann::json& entry : Entries(run)) {
          EXPECT_TRUE(entry["failed"].get<bool>()) << entry.dump();
          EXPECT_TRUE(entry["total"].is_null()) << entry.dump();
        }
      if (!run.out.empty() && bench[1] == "--repetitions")
        for (const nlohmann::json& entry : Entries(run)) {
          EXPECT_TRUE(entry["failed"].get<bool>()) << entry.dump();
          EXPECT_TRUE(entry["rank"].is_null()) << entry.dump();
        }
    }
  }
  ::unsetenv("QUARVEL_SWAP_FROM");
  ::unsetenv("QUARVEL_SWAP_TO");
  EXPECT_EQ(::access(from.c_str(), F_OK), 0) << "the rename was refused";
  EXPECT_NE(::access(to.c_str(), F_OK), 0);
  ::unlink(from.c_str());
  ::unlink(to.c_str());

  for (const std::vector<std::string>& bench : benches) {
    std::vector<std::string> arguments = bench;
    arguments.insert(arguments.end(), {"--quiet", "--format", "json", "--candidate", Fixture("uses_the_c_library")});
    const TProgramRun run = RunProgram(QUARVEL_CLI, arguments);
    EXPECT_EQ(run.exitCode, 0) << bench.back() << ": " << run.err;
  }
}

// What the start-up code of leaves_traces makes, all named by one marker
// unique to this test process; the fixture reads it from the environment.
class TTraces {
 public:
  TTraces() : marker_(MarkerName("trace")), key_(static_cast<key_t>(0x52000000 | (::getpid() & 0xffffff))) {
    ::setenv("QUARVEL_TRACE_MARKER", marker_.c_str(), 1);
    ::setenv("QUARVEL_TRACE_KEY", std::to_string(key_).c_str(), 1);
  }
  ~TTraces() {
    for (const char* name : {"QUARVEL_TRACE_MARKER", "QUARVEL_TRACE_KEY", "QUARVEL_TRACE_PAUSE", "QUARVEL_TRACE_STOP"})
      ::unsetenv(name);
    for (const pid_t pid : ProcessesNamed(marker_)) ::kill(pid, SIGKILL);
    ::unlink(("/tmp/" + marker_).c_str());
    ::unlink(marker_.c_str());
    ::shm_unlink(("/" + marker_).c_str());
    if (const int id = ::shmget(key_, 0, 0); id >= 0) ::shmctl(id, IPC_RMID, nullptr);
  }
  TTraces(const TTraces&) = delete;
  TTraces& operator=(const TTraces&) = delete;

  const std::string& Marker() const { return marker_; }
  bool DaemonRuns() const { return !ProcessesNamed(marker_).empty(); }

  // What of it is still there.
  std::vector<std::string> Left() const {
    std::vector<std::string> left;
    if (DaemonRuns()) left.push_back("its daemon");
    if (::shmget(key_, 0, 0) >= 0) left.push_back("its System V segment");
    if (const int fd = ::shm_open(("/" + marker_).c_str(), O_RDONLY, 0); fd >= 0) {
      ::close(fd);
      left.push_back("its POSIX segment");
    }
    if (::access(("/tmp/" + marker_).c_str(), F_OK) == 0) left.push_back("its file in /tmp");
    if (::access(marker_.c_str(), F_OK) == 0) left.push_back("its file in the working folder");
    return left;
  }

 private:
  std::string marker_;
  key_t key_;
};

// The namespaces the program's candidates run without on this system, as
// its results say.
std::vector<std::string> MissingNamespaces() {
  const TProgramRun run = RunProgram(QUARVEL_CLI, {"validate", "--quiet", "--format", "json", "--candidate", Example("naive")});
  return nlohmann::json::parse(run.out).at("context").at("isolation").at("missing_namespaces");
}

// Every subcommand that runs a loaded candidate, small.
const std::vector<std::vector<std::string>>& CandidateRuns() {
  static const std::vector<std::vector<std::string>> runs = {
      {"validate"},
      {"bench"},
      {"bench", "--repetitions", "2"},
      {"bench", "--sweep", "--max-size", "64", "--batch", "0.0002"},
      {"fuzz", "--cases", "2000"},
  };
  return runs;
}

// A library's start-up code runs before the filter, with the user's
// rights: what it leaves (a daemon, shared memory segments, 64 MiB files in
// /tmp and in the working folder) goes with its process, and the SIGSTOP it
// sends to every ancestor it can name does not stop the program, whichever
// subcommand runs it. The results say which namespaces the candidates had.
TEST(CandidateProgram, NothingOfACandidateOutlivesItsRunAndItCannotStopTheProgram) {
  const std::vector<std::string> missing = MissingNamespaces();
  if (!missing.empty()) GTEST_SKIP() << "this system refuses the candidates' processes namespaces: " << missing.front();
  const TTraces traces;
  ::setenv("QUARVEL_TRACE_STOP", "1", 1);
  for (const std::vector<std::string>& subcommand : CandidateRuns()) {
    SCOPED_TRACE(subcommand.front() + " " + subcommand.back());
    std::vector<std::string> arguments = subcommand;
    arguments.insert(arguments.end(), {"--quiet", "--format", "json", "--timeout", "120", "--candidate", Fixture("leaves_traces")});
    const TProgramRun run = RunProgram(QUARVEL_CLI, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["context"]["isolation"]["missing_namespaces"], nlohmann::json::array());
    EXPECT_EQ(traces.Left(), std::vector<std::string>{});
  }
}

// Whether a polled condition came true before a deadline far beyond what
// it takes on a loaded machine (a guard against a hang, not a timing).
template <class TCondition>
bool Eventually(TCondition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The program killed (or ended by SIGTERM or SIGINT, which it does not
// catch) while a candidate's start-up code runs, with the daemon it started
// still there: nothing of the candidate survives the program, in every
// subcommand, although the daemon ignores those signals and gave up the
// parent-death signal it inherited.
TEST(CandidateProgram, EndingTheProgramEndsEveryProcessOfItsCandidates) {
  if (MissingNamespaces() != std::vector<std::string>{}) GTEST_SKIP() << "a namespace is refused on this system";
  const TTraces traces;
  ::setenv("QUARVEL_TRACE_PAUSE", "600", 1);
  // A test started in the background may have inherited SIGINT ignored,
  // which the program would inherit too.
  ::signal(SIGINT, SIG_DFL);
  const int signals[] = {SIGKILL, SIGTERM, SIGINT, SIGKILL, SIGTERM};
  for (std::size_t i = 0; i < CandidateRuns().size(); ++i) {
    const int signal = signals[i % std::size(signals)];
    SCOPED_TRACE(CandidateRuns()[i].front() + " " + CandidateRuns()[i].back() + ", signal " + std::to_string(signal));
    std::vector<std::string> arguments = CandidateRuns()[i];
    arguments.insert(arguments.end(), {"--quiet", "--timeout", "900", "--candidate", Fixture("leaves_traces")});
    const pid_t program = StartProgram(QUARVEL_CLI, arguments);
    ASSERT_GT(program, 0);
    const bool started = Eventually([&] { return traces.DaemonRuns(); });
    ::kill(program, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    ASSERT_TRUE(started) << "the candidate's daemon never appeared";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(Eventually([&] { return !traces.DaemonRuns(); }));
    EXPECT_EQ(traces.Left(), std::vector<std::string>{});
  }
}

// A candidate that fills memory until the allocator gives it none, under a
// small --candidate-memory: it fails with a reason that says it ran out,
// in every subcommand, and the program goes on to its results (exit 1).
// The program built with sanitizers sets no limit.
TEST(CandidateProgram, ACandidateThatRunsOutOfMemoryFailsSayingSo) {
  const std::regex outOfMemory(".*\\(out of memory: its limit is 256 MiB\\).*");
  for (const std::vector<std::string>& subcommand : CandidateRuns()) {
    SCOPED_TRACE(subcommand.front() + " " + subcommand.back());
    std::vector<std::string> arguments = subcommand;
    arguments.insert(arguments.end(), {"--quiet", "--format", "json", "--candidate-memory", "256M", "--candidate",
                                       Fixture("runs_out_of_memory")});
    const TProgramRun run = RunProgram(QUARVEL_CLI, arguments);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The sweep stops at the candidate's failure with a message.
    if (subcommand[1] == "--sweep") {
      EXPECT_TRUE(std::regex_match(run.err, std::regex("[^\\n]*\\(out of memory: its limit is 256 MiB\\)[^\\n]*\\n")))
          << run.err;
      continue;
    }
    const nlohmann::json entry = Entries(run).at(0);
    const std::string reason = entry.contains("verdict") ? entry["failure"]["reason"].get<std::string>()
                               : entry.contains("failure")  ? entry["failure"].get<std::string>()
                                                            : entry["note"].get<std::string>();
    EXPECT_TRUE(std::regex_match(reason, outOfMemory)) << reason;
  }
}

// A thread that a candidate's start-up code leaves spinning cannot slow the
// program's own contestants in a sweep: they are timed in a process the
// candidate does not run in, while the candidate's process is held still.
// The built-in entry's and the read bandwidth's figures beside the spinning
// candidate against those beside a plain one, over every cell (a generous
// bound; sharing the processor with the spinning thread would halve them).
// The sweeps take turns, a few of each, and each cell's best figure counts:
// on a loaded machine one sweep may get a busy processor, and with it a
// ratio far off, but the spinning thread would halve every one of its turns.
TEST(CandidateProgram, ACandidatesSpinningThreadDoesNotSlowTheProgramsOwnContestantsInASweep) {
  using TRates = std::map<std::string, std::map<std::string, double>>;  // contestant, cell: GB/s
  const auto sweep = [](const std::string& candidate) {
    // Batches long enough that a thread sharing the processor takes a
    // part of each, as the scheduler's slices are a few milliseconds long.
    const TProgramRun run = RunProgram(QUARVEL_CLI, {"bench", "--sweep", "PosEx_RTLFixed", "--min-size", "4K",
                                                     "--max-size", "4K", "--batch", "0.01", "--seed", "1", "--quiet",
                                                     "--format", "json", "--candidate", candidate});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    TRates rates;
    if (run.exitCode != 0) return rates;
    for (const nlohmann::json& entry : Entries(run))
      for (const nlohmann::json& row : entry["rows"])
        rates[entry["role"] == "read_bandwidth" ? "read bandwidth" : entry["name"].get<std::string>()]
             [row["size_bytes"].dump() + " " + row["kind"].get<std::string>() + " " + row["state"].get<std::string>()] =
                 row["gigabytes_per_second"]["median"].get<double>();
    return rates;
  };
  const auto keepBest = [](TRates& best, const TRates& turn) {
    for (const auto& [name, cells] : turn)
      for (const auto& [cell, rate] : cells) best[name][cell] = std::max(best[name][cell], rate);
  };
  constexpr int TURNS = 3;
  TRates spinning, plain;
  for (int turn = 0; turn < TURNS; ++turn) {
    keepBest(spinning, sweep(Fixture("spins_beside_its_calls")));
    keepBest(plain, sweep(Example("naive")));
  }
  for (const char* name : {"PosEx_RTLFixed", "read bandwidth"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(spinning.count(name) && plain.count(name));
    ASSERT_EQ(spinning.at(name).size(), plain.at(name).size());
    double logRatios = 0;
    for (const auto& [cell, rate] : plain.at(name)) logRatios += std::log(spinning.at(name).at(cell) / rate);
    EXPECT_GT(std::exp(logRatios / static_cast<double>(plain.at(name).size())), 0.7);
  }
}

}  // namespace
}  // namespace quarvel::testing
