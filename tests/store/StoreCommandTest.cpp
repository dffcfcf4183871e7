// quarvel-cli store run as a user runs it: files in, one line per file,
// clear errors for bad files and bad stores, and the ranking's JSON shape.
// The plain suite runs the plain program, the checked suite the checked one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "support/TemporaryFolder.h"
#include "support/ProgramRun.h"
#include "support/StoreFixtures.h"
#include "support/SweepResults.h"

namespace quarvel::testing {
namespace {

#ifdef QUARVEL_CHECKED_BUILD
constexpr char PROGRAM[] = QUARVEL_CLI_CHECKED;
#else
constexpr char PROGRAM[] = QUARVEL_CLI;
#endif

const TFixtureMachine PENTIUM{"Blended_SSE2_Intel_F6_M15", "Pentium M (GenuineIntel, type 0, family 6, model D, "
                                                           "stepping 8), 1600.0 MHz"};
const TFixtureMachine ATHLON{"AMD_64X2", "AMD Athlon 64 X2 (AuthenticAMD, type 0, family 00F, model 2B, stepping 1), "
                                         "2000.3 MHz, 2 CPU cores, 1 physical CPUs"};

TProgramRun Store(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "store");
  return RunProgram(PROGRAM, arguments);
}

class StoreCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(BenchmarkFileName(PENTIUM),
               BenchmarkBlock(PENTIUM, "12/25/26 10:00:00", {{"PosEx_RTLFixed", 300}, {"PosEx_Vell_IA32_6_a", 100}}) +
                   BenchmarkBlock(PENTIUM, "12/26/26 10:00:00", {{"PosEx_RTLFixed", 320}, {"PosEx_Vell_IA32_6_a", 90}}));
    WriteBytes(ValidationFileName(ATHLON),
               ValidationBlock(ATHLON, "12/25/26 10:00:00", {{"PosEx_RTLFixed", "Passed"}, {"PosEx_Vell_IA32_6_a", "Failed"}}));
    WriteBytes(BenchmarkFileName(ATHLON),
               BenchmarkBlock(ATHLON, "12/25/26 10:05:00", {{"PosEx_RTLFixed", 200}, {"PosEx_Vell_IA32_6_a", 50}}));
  }

  TemporaryFolder folder_;
};

TEST_F(StoreCommand, ImportsGoodFilesAndNamesEachBadOneWithItsLine) {
  const std::string truncated = BenchmarkBlock(ATHLON, "12/27/26 10:00:00", {{"PosEx_RTLFixed", 250}});
  std::filesystem::create_directory("cut");
  WriteBytes("cut/" + BenchmarkFileName(ATHLON), truncated.substr(0, truncated.size() - 2));
  WriteBytes("binary.json", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  const TProgramRun run = Store({"import", "--store", "s.db", BenchmarkFileName(PENTIUM), "cut/" + BenchmarkFileName(ATHLON),
                                 "binary.json", "missing.txt", ".", ValidationFileName(ATHLON), BenchmarkFileName(ATHLON)});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.out.find(BenchmarkFileName(PENTIUM) + ": 2 runs added, 0 already stored"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(ValidationFileName(ATHLON) + ": 1 run added"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Imported into s.db: 3 files added (4 runs), 0 already stored, 4 left out"), std::string::npos)
      << run.out;
  for (const std::string& expected :
       {"cut/" + BenchmarkFileName(ATHLON) + ":3: the block that starts on line 1 has no closing empty line",
        std::string("binary.json:2: byte 0x1A is no text"), std::string("Cannot open file \"missing.txt\""),
        std::string("Cannot open file \".\". Is a directory")})
    EXPECT_NE(run.err.find("quarvel-cli: " + expected), std::string::npos) << expected << "\n" << run.err;

  const TProgramRun again = Store({"import", "--store", "s.db", BenchmarkFileName(PENTIUM), BenchmarkFileName(ATHLON)});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("0 files added (0 runs), 2 already stored, 0 left out"), std::string::npos) << again.out;

  const TProgramRun machines = Store({"machines", "--store", "s.db", "--format", "json"});
  ASSERT_EQ(machines.exitCode, 0) << machines.err;
  const auto listed = nlohmann::json::parse(machines.out);
  ASSERT_EQ(listed["entries"].size(), 2u);
  EXPECT_EQ(listed["entries"][0]["processor_class"], "AMD_64X2");
  EXPECT_EQ(listed["entries"][0]["validation_runs"], 1);
  EXPECT_EQ(listed["entries"][1]["benchmark_runs"], 2);
}

TEST_F(StoreCommand, RankingJsonHasEachClassWithItsEntries) {
  ASSERT_EQ(Store({"import", "--store", "s.db", BenchmarkFileName(PENTIUM), ValidationFileName(ATHLON),
                   BenchmarkFileName(ATHLON)})
                .exitCode,
            0);
  const TProgramRun run = Store({"rank", "--store", "s.db", "--format", "json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["kind"], "ranking");
  ASSERT_EQ(document["classes"].size(), 2u);
  // On the Athlon PosEx_Vell_IA32_6_a is faster but failed validation:
  // listed apart, PosEx_RTLFixed leads alone.
  const auto& amd = document["classes"][0];
  EXPECT_EQ(amd["class"], "AMD_64X2");
  EXPECT_EQ(amd["machines"], 1);
  EXPECT_EQ(amd["leader"], "PosEx_RTLFixed");
  ASSERT_EQ(amd["entries"].size(), 1u);
  EXPECT_EQ(amd["entries"][0]["name"], "PosEx_RTLFixed");
  EXPECT_EQ(amd["entries"][0]["rank"], 1);
  EXPECT_EQ(amd["entries"][0]["geometric_mean_ratio"], 1.0);
  ASSERT_EQ(amd["failed"].size(), 1u);
  EXPECT_EQ(amd["failed"][0]["name"], "PosEx_Vell_IA32_6_a");
  EXPECT_EQ(amd["failed"][0]["rank"], nullptr);
  EXPECT_EQ(amd["failed"][0]["failed_validation_machines"], 1);
  // Medians 310 and 95 on the Pentium: the leader at 1.
  const auto& pentium = document["classes"][1]["entries"];
  EXPECT_EQ(pentium[0]["geometric_mean_ratio"], 1.0);
  EXPECT_DOUBLE_EQ(pentium[1]["geometric_mean_ratio"].get<double>(), 310.0 / 95.0);
  EXPECT_EQ(pentium[1]["runs"], 2);

  const TProgramRun one = Store({"rank", "--store", "s.db", "--class", "AMD_64X2", "--format", "csv", "--include-failed"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_TRUE(one.out.starts_with("class,rank,name,machines,geometric_mean_ratio,ratio_low,ratio_high,runs,noisy_runs,"
                                   "failed_validation_machines,failed_benchmark_machines\r\n"
                                   "AMD_64X2,1,PosEx_Vell_IA32_6_a,1,1,1,1,1,0,1,0\r\n"
                                   "AMD_64X2,2,PosEx_RTLFixed,1,"))
      << one.out;
  const TProgramRun unknown = Store({"rank", "--store", "s.db", "--class", "Dothan"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("the store holds no total scores of single runs of class \"Dothan\""), std::string::npos)
      << unknown.err;

  const TProgramRun history = Store({"history", "--store", "s.db", "PosEx_RTLFixed", "--format", "csv"});
  ASSERT_EQ(history.exitCode, 0) << history.err;
  EXPECT_NE(history.out.find("2026-12-25T10:00:00Z,\"Pentium M (GenuineIntel, type 0, family 6, model D, stepping 8)\","
                             "Blended_SSE2_Intel_F6_M15,1.6.4,benchmark,0,,290,10,300,score,,,,false,false"),
            std::string::npos)
      << history.out;
}

TEST_F(StoreCommand, BadStoresGiveAClearErrorAndStayAsTheyWere) {
  const TProgramRun missing = Store({"rank", "--store", "none.db"});
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_NE(missing.err.find("no results store at \"none.db\""), std::string::npos) << missing.err;
  EXPECT_FALSE(Exists("none.db"));

  WriteBytes("text.db", "not a database\n");
  const TProgramRun text = Store({"import", "--store", "text.db", BenchmarkFileName(PENTIUM)});
  EXPECT_EQ(text.exitCode, 3);
  EXPECT_NE(text.err.find("results store \"text.db\": file is not a database"), std::string::npos) << text.err;
  EXPECT_EQ(ReadBytes("text.db"), "not a database\n");

  const TProgramRun server = Store({"machines", "--store", "postgresql://me:hunter2hunter2@127.0.0.1:1/store"});
  EXPECT_EQ(server.exitCode, 3);
  EXPECT_NE(server.err.find("cannot reach the results store postgresql://me:***@127.0.0.1:1/store"), std::string::npos)
      << server.err;
  EXPECT_EQ(server.err.find("hunter2"), std::string::npos) << server.err;
}

// Commands that only read change nothing: an empty file stays empty, a
// store of a file no one may write is ranked and reported all the same.
TEST_F(StoreCommand, ReadCommandsWriteNothing) {
  WriteBytes("empty.db", "");
  for (const char* command : {"rank", "machines", "report"}) {
    std::vector<std::string> arguments = {command, "--store", "empty.db"};
    if (std::string(command) == "report") arguments.insert(arguments.end(), {"--html", "page.html"});
    const TProgramRun run = Store(arguments);
    EXPECT_EQ(run.exitCode, 3) << command;
    EXPECT_NE(run.err.find("the results store is empty (import files into it first)"), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadBytes("empty.db"), "");
  EXPECT_FALSE(Exists("empty.db-wal"));

  ASSERT_EQ(Store({"import", "--store", "s.db", BenchmarkFileName(PENTIUM), BenchmarkFileName(ATHLON)}).exitCode, 0);
  const std::string stored = ReadBytes("s.db");
  std::filesystem::permissions("s.db", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  const TProgramRun rank = Store({"rank", "--store", "s.db", "--format", "csv"});
  EXPECT_EQ(rank.exitCode, 0) << rank.err;
  EXPECT_NE(rank.out.find("PosEx_Vell_IA32_6_a"), std::string::npos) << rank.out;
  EXPECT_EQ(Store({"report", "--store", "s.db", "--html", "page.html"}).exitCode, 0);
  EXPECT_EQ(ReadBytes("s.db"), stored);
}

TEST_F(StoreCommand, ReportPageHoldsTheStoreAndNothingFromOutside) {
  WriteBytes("sweep.json", SweepResultsJson({{"glibc memmem", "peer", {{4096, "first_absent", "warm", 9}}}}));
  const TProgramRun import =
      Store({"import", "--store", "s.db", BenchmarkFileName(PENTIUM), BenchmarkFileName(ATHLON), "sweep.json"});
  ASSERT_EQ(import.exitCode, 0) << import.err;
  EXPECT_NE(import.out.find("sweep.json: 1 run added, 0 already stored"), std::string::npos) << import.out;
  const TProgramRun run = Store({"report", "--store", "s.db", "--html", "page.html"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string page = ReadBytes("page.html");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(page.find("\"class\":\"AMD_64X2\""), std::string::npos);
  EXPECT_NE(page.find("\"name\":\"glibc memmem\""), std::string::npos);
  // Offline: nothing to fetch.
  for (const char* fetch : {"src=", "href=", "<link", "@import", "url(", "fetch(", "XMLHttpRequest", "import("})
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
}

// Every bad file of one import is named with why and left out; the good
// ones are stored, and every command works on the store afterwards, on
// every back end alike.
class StoreCommandOnEveryBackEnd : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string whyNot;
    store_ = NewTestStore(GetParam(), whyNot);
    if (!store_) GTEST_SKIP() << whyNot;
  }
  TemporaryFolder folder_;
  std::unique_ptr<TTestStore> store_;
};

std::string BenchmarkJson(const std::string& entries, const std::string& formatVersion = "1") {
  return R"({"format_version": )" + formatVersion + R"(, "kind": "benchmark", "context": {"version": "1.6.4",
      "processor_class": "Yonah", "cpu": "Genuine Intel(R) CPU T2300, 1662.5 MHz"}, "entries": [)" + entries + "]}";
}

TEST_P(StoreCommandOnEveryBackEnd, BadFilesAreLeftOutAndTheStoreWorksAfterwards) {
  const std::string location = store_->Location();
  WriteBytes(BenchmarkFileName(PENTIUM),
             BenchmarkBlock(PENTIUM, "12/25/26 10:00:00", {{"PosEx_RTLFixed", 300}, {"PosEx_Vell_IA32_6_a", 100}}));
  WriteBytes(BenchmarkFileName(ATHLON),
             BenchmarkBlock(ATHLON, "12/25/26 10:05:00", {{"PosEx_RTLFixed", 200}, {"PosEx_Vell_IA32_6_a", 50}}));
  std::filesystem::create_directory("zero");
  const std::string block = BenchmarkBlock(ATHLON, "12/26/26 10:00:00", {{"PosEx_RTLFixed", 200}});
  WriteBytes("zero/" + BenchmarkFileName(ATHLON), block.substr(0, block.size() - 2) + "PosEx_Vell_IA32_6_a\t0\t0\t0\t0\r\n\r\n");
  const struct {
    std::string file;
    std::string text;
    std::string expected;
  } bad[] = {
      {"negative.json", BenchmarkJson(R"({"name": "PosEx_RTLFixed", "total": -85})"),
       "negative.json:1: entry PosEx_RTLFixed: the total score is -85"},
      {"deep.json", BenchmarkJson(R"({"name": "PosEx_RTLFixed", "total": 3, "x": )" + std::string(100000, '[') +
                                  std::string(100000, ']') + "}"),
       "deep.json nests lists and objects deeper than 12 levels"},
      {"null.json", BenchmarkJson(R"({"name": "PosEx_RTLFixed", "total": 3, "failed": null})"),
       "null.json: entry 1 (PosEx_RTLFixed) \"failed\" is null, not true or false"},
      {"escape.json", BenchmarkJson(R"({"name": "\u001b]0;owned\u0007PosEx", "total": 3})"),
       "escape.json:1: an entry's name holds the control character 0x1B"},
      {"nul.json", BenchmarkJson(R"({"name": "PosEx_RTLFixed\u0000x", "total": 3})"),
       "nul.json:1: an entry's name holds the control character 0x00"},
      {"wrapped.json", BenchmarkJson(R"({"name": "PosEx_RTLFixed", "total": 3})", "4294967297"),
       "wrapped.json has format_version 4294967297; this program reads format_version 1"},
      {"thrice.json", BenchmarkJson(R"({"name": "E_a", "total": 3}, {"name": "E_a", "total": 4}, {"name": "E_a", "total": 5})"),
       "thrice.json:1: entry E_a is there more than once"},
  };
  std::vector<std::string> arguments = {"import", "--store", location, BenchmarkFileName(PENTIUM),
                                        "zero/" + BenchmarkFileName(ATHLON)};
  for (const auto& file : bad) {
    WriteBytes(file.file, file.text);
    arguments.push_back(file.file);
  }
  arguments.push_back(BenchmarkFileName(ATHLON));
  const TProgramRun run = Store(arguments);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.out.find(": 2 files added (2 runs), 0 already stored, 8 left out"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("zero/" + BenchmarkFileName(ATHLON) + ":1: entry PosEx_Vell_IA32_6_a: score 1 is 0"),
            std::string::npos) << run.err;
  for (const auto& file : bad) EXPECT_NE(run.err.find("quarvel-cli: " + file.expected), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "an escape reached the terminal";

  const TProgramRun label = Store({"import", "--store", location, "--machine", "lab\xff", BenchmarkFileName(ATHLON)});
  EXPECT_EQ(label.exitCode, 2);
  EXPECT_NE(label.err.find("--machine is not valid UTF-8"), std::string::npos) << label.err;
  // Stored runs again under a label: no machine without runs.
  const TProgramRun again = Store({"import", "--store", location, "--machine", "lab-7", BenchmarkFileName(ATHLON)});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("0 files added (0 runs), 1 already stored, 0 left out"), std::string::npos) << again.out;

  const TProgramRun machines = Store({"machines", "--store", location, "--format", "json"});
  ASSERT_EQ(machines.exitCode, 0) << machines.err;
  EXPECT_EQ(nlohmann::json::parse(machines.out)["entries"].size(), 2u);
  const TProgramRun rank = Store({"rank", "--store", location, "--format", "json"});
  ASSERT_EQ(rank.exitCode, 0) << rank.err;
  EXPECT_EQ(nlohmann::json::parse(rank.out)["classes"].size(), 2u);
  const TProgramRun history = Store({"history", "--store", location, "PosEx_RTLFixed", "--format", "json"});
  ASSERT_EQ(history.exitCode, 0) << history.err;
  EXPECT_EQ(nlohmann::json::parse(history.out)["entries"].size(), 2u);
  EXPECT_EQ(Store({"report", "--store", location, "--html", "page.html"}).exitCode, 0);
  // A store of one kind of figure names the other.
  const TProgramRun time = Store({"rank", "--store", location, "--figure", "time"});
  EXPECT_EQ(time.exitCode, 0);
  EXPECT_NE(time.out.find("The store holds no times per call of repeated runs; it holds total scores: rank them with "
                          "--figure score"), std::string::npos) << time.out;
}

INSTANTIATE_TEST_SUITE_P(EveryBackEnd, StoreCommandOnEveryBackEnd, ::testing::ValuesIn(StoreBackEndNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace quarvel::testing
