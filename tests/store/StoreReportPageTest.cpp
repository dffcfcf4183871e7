// The report page in a real browser: headless Chromium loads it offline
// with no console message, and its tables and charts hold the rows the
// store holds. Skips where Chromium is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "support/TemporaryFolder.h"
#include "store/CumulativeFileReader.h"
#include "store/JsonResultReader.h"
#include "store/ReportPage.h"
#include "store/StoreLocation.h"
#include "support/ProgramRun.h"
#include "support/StoreFixtures.h"
#include "support/SweepResults.h"

namespace quarvel::testing {
namespace {

constexpr const char* CHROMIUM = "/usr/bin/chromium";

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

// The page after its script ran, and what the browser said on the way.
TProgramRun LoadInChromium(const std::string& page, const std::string& fragment = {}) {
  const std::string profile = std::filesystem::current_path().string() + "/chromium-profile";
  std::filesystem::create_directory(profile);
  std::vector<std::string> arguments = {"120", CHROMIUM, "--headless", "--disable-gpu", "--no-first-run",
                                        "--disable-background-networking", "--disable-component-update",
                                        "--disable-sync", "--user-data-dir=" + profile, "--enable-logging=stderr",
                                        "--v=0", "--dump-dom"};
  if (geteuid() == 0) arguments.push_back("--no-sandbox");
  arguments.push_back("file://" + std::filesystem::absolute(page).string() + fragment);
  return RunProgram("/usr/bin/timeout", arguments);
}

// The report page of the store as Chromium shows it once its script ran;
// empty (with the failure recorded) when it did not load cleanly: the
// browser failed, the script did not finish, or it wrote to the console.
std::string RenderedPage(store::TResultsStore& results, const std::string& fragment = {}) {
  nlohmann::ordered_json data =
      store::CollectReportData(results, store::TClassBy::Processor, store::TFigureKind::Score, "s.db");
  data["version"] = "1.6.4";
  WriteBytes("page.html", store::BuildReportPage(data));
  const TProgramRun browser = LoadInChromium("page.html", fragment);
  EXPECT_EQ(browser.exitCode, 0) << browser.err;
  EXPECT_NE(browser.out.find("data-rendered=\"true\""), std::string::npos)
      << "the page's script did not finish\n" << browser.err;
  EXPECT_EQ(Occurrences(browser.err, ":CONSOLE"), 0u) << browser.err;
  return ::testing::Test::HasFailure() ? std::string() : browser.out;
}

#define SKIP_WITHOUT_CHROMIUM()                                                                               \
  if (access(CHROMIUM, X_OK) != 0)                                                                           \
  GTEST_SKIP() << "Chromium is not installed (Debian package chromium; scripts/deps.sh installs it with " \
                  "QUARVEL_GUI_TEST_TOOLS=1)"

TEST(StoreReportPage, LoadsInChromiumWithTheRowsTheStoreHolds) {
  SKIP_WITHOUT_CHROMIUM();
  TemporaryFolder folder;
  const TFixtureMachine intel{"Blended_SSE2_Intel_F6_M15", "Intel(R) Core(TM)2 (GenuineIntel, type 0, family 6, "
                                                           "model F, stepping 6), 2394.1 MHz"};
  const TFixtureMachine yonah{"Yonah", "Genuine Intel(R) CPU T2300 (GenuineIntel, type 0, family 6, model E, "
                                       "stepping 8), 1662.5 MHz"};
  const TTotals totals = {{"PosEx_RTLFixed", 300}, {"PosEx_Vell_IA32_6_a", 120}, {"PosEx_Vell_IA32_6_b", 125},
                          {"PosEx_Vell_IA32_6_c", 118}, {"PosEx_Vell_IA32_6_d", 130}};
  store::TResultsStore results(store::ConnectStore("s.db", store::TOpenMode::CreateIfMissing));
  // A label that is markup must stay text on the page.
  const std::string label = "lab </script><b id=\"injected\">bold</b>";
  results.ImportFile(store::ReadCumulativeFile(BenchmarkFileName(intel), BenchmarkBlock(intel, "12/25/26 10:00:00", totals),
                                               "1.6.4"),
                     label);
  TTotals fewer = totals;
  fewer.pop_back();
  results.ImportFile(store::ReadCumulativeFile(BenchmarkFileName(yonah), BenchmarkBlock(yonah, "12/25/26 10:00:00", fewer),
                                               "1.6.4"),
                     {});
  results.ImportFile(store::ReadCumulativeFile(ValidationFileName(yonah),
                                               ValidationBlock(yonah, "12/25/26 09:00:00",
                                                               {{"PosEx_RTLFixed", "Passed"}, {"PosEx_Vell_IA32_6_b", "Failed"}}),
                                               "1.6.4"),
                     {});
  const std::string dom = RenderedPage(results);
  ASSERT_FALSE(dom.empty());
  // Leaderboard rows: 5 entries on the Intel machine, 4 on the Yonah, the
  // one that failed validation there last and marked.
  EXPECT_EQ(Occurrences(dom, "data-class=\"Blended_SSE2_Intel_F6_M15\"><td"), 5u);
  EXPECT_EQ(Occurrences(dom, "data-class=\"Yonah\"><td"), 4u);
  EXPECT_NE(dom.find("<tr class=\"failed\" data-entry=\"PosEx_Vell_IA32_6_b\" data-class=\"Yonah\">"), std::string::npos);
  EXPECT_NE(dom.find(">validation failed on 1</span>"), std::string::npos) << "the failed entry is not marked";
  EXPECT_EQ(Occurrences(dom, "data-machine="), 2u);  // the machine table
  EXPECT_NE(dom.find(">2 machines in s.db;"), std::string::npos) << "the summary miscounts the machines";
  // Each name opens its history; the one-machine view lists the first
  // machine's entries; the copies chart a bar per entry it measured.
  EXPECT_EQ(Occurrences(dom, "data-history-class="), 9u);
  const std::size_t machineView = dom.find("id=\"machine-view\"");
  ASSERT_NE(machineView, std::string::npos);
  EXPECT_EQ(Occurrences(dom.substr(machineView, dom.find("</table>", machineView) - machineView), "<tr data-entry="), 5u);
  EXPECT_EQ(Occurrences(dom, "<rect "), 5u);
  EXPECT_NE(dom.find("id=\"download-csv\""), std::string::npos);
  EXPECT_NE(dom.find("id=\"download-json\""), std::string::npos);
  EXPECT_EQ(dom.find("<b id=\"injected\""), std::string::npos) << "a label became markup";
  EXPECT_NE(dom.find("lab &lt;/script&gt;&lt;b id=\"injected\"&gt;bold&lt;/b&gt;"), std::string::npos);
}

// Two machines of one class over eight days; from the fifth day on one
// entry takes a fifth longer on both. The page marks that step on its
// time chart and in the leaderboard, and not on the entries that kept
// their speed; a link's filter hides the entries it leaves out.
TEST(StoreReportPage, MarksAStepOverTimeAndFiltersByName) {
  SKIP_WITHOUT_CHROMIUM();
  TemporaryFolder folder;
  const TFixtureMachine first{"Yonah", "Genuine Intel(R) CPU T2300 (GenuineIntel, type 0, family 6, model E), 1662.5 MHz"};
  const TFixtureMachine second{"Yonah", "Genuine Intel(R) CPU T2400 (GenuineIntel, type 0, family 6, model E), 1828.7 MHz"};
  store::TResultsStore results(store::ConnectStore("s.db", store::TOpenMode::CreateIfMissing));
  for (const TFixtureMachine* machine : {&first, &second}) {
    std::string file;
    for (int day = 1; day <= 8; ++day) {
      const int scale = machine == &first ? 100 : 150;
      const int slowed = day >= 5 ? 120 : 100;
      file += BenchmarkBlock(*machine, "12/0" + std::to_string(day) + "/26 10:00:00",
                             {{"PosEx_Steady_a", 2 * scale + day % 2}, {"PosEx_Slowed_a", 3 * scale * slowed / 100 + day % 2}});
    }
    results.ImportFile(store::ReadCumulativeFile(BenchmarkFileName(*machine), file, "1.6.4"), {});
  }
  const std::string dom = RenderedPage(results, "#filter=slow&class=Yonah&entry=PosEx_Slowed_a");
  ASSERT_FALSE(dom.empty());
  const std::size_t chart = dom.find("id=\"history-chart\" data-class=\"Yonah\" data-entry=\"PosEx_Slowed_a\"");
  ASSERT_NE(chart, std::string::npos) << "the link did not open the history";
  EXPECT_NE(dom.find("data-role=\"change\"", chart), std::string::npos) << "the step is not marked";
  EXPECT_EQ(Occurrences(dom.substr(chart), "data-bucket="), 8u) << "a point a day";
  EXPECT_NE(dom.find("step +2"), std::string::npos);
  // Hidden by the filter, there all the same.
  EXPECT_NE(dom.find("<tr data-entry=\"PosEx_Steady_a\" data-class=\"Yonah\" hidden=\"\">"), std::string::npos);
  EXPECT_NE(dom.find("<tr data-entry=\"PosEx_Slowed_a\" data-class=\"Yonah\"><td"), std::string::npos);
  EXPECT_NE(dom.find(">+2"), std::string::npos) << "the leaderboard has no change";
}

// Two sweeps of one machine: the chart draws the later one, first_absent
// warm, a line per contestant with a dot per size, the read loop first as
// the ceiling; a dropped contestant is named, and names stay text.
TEST(StoreReportPage, DrawsTheLatestSweepWithTheReadBandwidthAsItsCeiling) {
  SKIP_WITHOUT_CHROMIUM();
  TemporaryFolder folder;
  const std::string markup = "mine</script><b id=\"injected\">";
  const std::vector<TSweepEntryFixture> later = {
      {"read bandwidth (AVX2 loads)", "read_bandwidth",
       {{16, "first_absent", "warm", 5}, {4096, "first_absent", "warm", 80}, {65536, "first_absent", "warm", 90},
        {65536, "first_absent", "cold", 20}}},
      {"PosEx_Pirl_SSE2_1_a", "entry",
       {{16, "first_absent", "warm", 2}, {4096, "first_absent", "warm", 30}, {65536, "first_absent", "warm", 35},
        {65536, "at_end", "warm", 30}}},
      {markup, "candidate", {{4096, "first_absent", "warm", 75}, {65536, "first_absent", "warm", 85}}},
      {"PosEx_Broken_a", "entry", {}, "wrong position at 16 B, from_text, warm"},
  };
  const std::vector<TSweepEntryFixture> earlier = {{"glibc memmem", "peer", {{4096, "first_absent", "warm", 9}}}};
  store::TResultsStore results(store::ConnectStore("s.db", store::TOpenMode::CreateIfMissing));
  results.ImportFile({store::ReadJsonResult("later.json", SweepResultsJson(later, "2026-12-25T22:00:00+00:00"), "1.6.4")},
                     {});
  results.ImportFile(
      {store::ReadJsonResult("earlier.json", SweepResultsJson(earlier, "2026-12-24T22:00:00+00:00"), "1.6.4")}, {});
  const std::string dom = RenderedPage(results);
  ASSERT_FALSE(dom.empty());
  const std::size_t chart = dom.find("id=\"sweep-chart\"");
  ASSERT_NE(chart, std::string::npos) << "no sweep chart";
  const std::size_t ceiling = dom.find("<g data-contestant=\"read bandwidth (AVX2 loads)\" data-role=\"ceiling\"", chart);
  const std::size_t entry = dom.find("<g data-contestant=\"PosEx_Pirl_SSE2_1_a\" data-role=\"contestant\"", chart);
  EXPECT_NE(ceiling, std::string::npos);
  EXPECT_NE(entry, std::string::npos);
  EXPECT_LT(ceiling, entry) << "the ceiling is not drawn first";
  EXPECT_EQ(Occurrences(dom, "<g data-contestant="), 3u) << "a line per contestant with figures in the cell";
  EXPECT_EQ(dom.find("data-contestant=\"glibc memmem\""), std::string::npos) << "the earlier sweep was drawn";
  EXPECT_EQ(Occurrences(dom, "<polyline "), 3u);
  EXPECT_EQ(Occurrences(dom, "<circle "), 3u + 3u + 2u) << "a dot per size of first_absent, warm";
  EXPECT_NE(dom.find("% of the read bandwidth</title>"), std::string::npos);
  EXPECT_NE(dom.find("PosEx_Broken_a was dropped: wrong position at 16 B, from_text, warm"), std::string::npos);
  EXPECT_EQ(dom.find("<b id=\"injected\""), std::string::npos) << "a contestant's name became markup";
  EXPECT_NE(dom.find(">1 machine in s.db;"), std::string::npos) << "one machine is not named in the singular";
  for (const char* size : {">16 B<", ">4 KiB<", ">64 KiB<"}) EXPECT_NE(dom.find(size), std::string::npos) << size;
}

}  // namespace
}  // namespace quarvel::testing
