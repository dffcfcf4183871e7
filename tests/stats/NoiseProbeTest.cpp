/*
 * Runs the noise probe on recorded kernel texts instead of the live machine, through a file reader
 * that answers from memory. Two /proc/stat recordings stand for the counters before and after a
 * run, so their order in the queue matters. The tests then look warnings up by kind and compare
 * size and message with figures taken from the recordings.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>

#include "platform/FileContents.h"
#include "stats/NoiseProbe.h"

namespace quarvel::stats {
namespace {

std::string Recorded(const std::string& name) {
  return platform::ReadFileContents(std::string(QUARVEL_STATS_RECORDED) + "/" + name);
}

// Replays recorded kernel files; /proc/stat gives its recordings in turn.
class TReplayFiles final : public ISystemFiles {
 public:
  // The last recording stays in the queue and answers every further read. With an empty queue
  // /proc/stat is looked up in the map like other paths, and a path that is not there gives
  // nullopt, as for a file that cannot be read.
  std::optional<std::string> Read(const std::string& path) const override {
    if (path == "/proc/stat" && !stats.empty()) {
      std::string next = stats.front();
      if (stats.size() > 1) stats.pop_front();
      return next;
    }
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  // Mutable because the const Read uses the recordings up.
  mutable std::deque<std::string> stats;
  std::map<std::string, std::string> files;
};

// Gives the first warning of the kind, or nullptr. The pointer leads into the caller's vector, so
// the vector must outlive it and stay unchanged.
const TNoiseWarning* Find(const std::vector<TNoiseWarning>& warnings, const std::string& kind) {
  for (const TNoiseWarning& warning : warnings)
    if (warning.kind == kind) return &warning;
  return nullptr;
}

TEST(NoiseProbeTest, ParsesTheProcessorLinesOfProcStat) {
  const TProcessorStatistics statistics = ParseProcessorStatistics(Recorded("vm15-stat-start.txt"));
  ASSERT_EQ(statistics.processors.size(), 15u);
  EXPECT_FALSE(statistics.all.processor.has_value());
  // cpu  578712 133026 58037 874462 483 0 267 2023 0 0
  EXPECT_EQ(statistics.all.busy, 578712u + 133026u + 58037u + 0u + 267u);
  // Waiting for input or output, the fifth column, counts as idle. Stolen time is kept apart from
  // both busy and idle.
  EXPECT_EQ(statistics.all.idle, 874462u + 483u);
  EXPECT_EQ(statistics.all.steal, 2023u);
  EXPECT_EQ(statistics.processors[14].processor, 14u);
  // A kernel without the steal column, and a text without processor lines.
  const TProcessorStatistics old = ParseProcessorStatistics("cpu  10 0 5 100\ncpu0 10 0 5 100\n");
  // 10 + 0 + 5; the columns this line lacks count as 0.
  EXPECT_EQ(old.all.busy, 15u);
  EXPECT_EQ(old.all.steal, 0u);
  EXPECT_THROW(ParseProcessorStatistics("intr 1 2 3\n"), std::runtime_error);
}

TEST(NoiseProbeTest, ABusyVirtualMachineGivesEveryWarningWithItsSize) {
  TReplayFiles files;
  files.stats = {Recorded("vm15-stat-start.txt"), Recorded("vm15-stat-end.txt")};
  files.files["/proc/loadavg"] = Recorded("vm15-loadavg.txt");
  files.files["/sys/devices/system/cpu/cpu8/cpufreq/scaling_governor"] = Recorded("laptop-scaling_governor.txt");
  // These build facts are the reverse of the quiet test's {true, false} and lead to the two build
  // warnings counted at the end.
  TNoiseProbe probe(files, 8, TBuildFacts{false, true});
  probe.Start();
  const std::vector<TNoiseWarning> warnings = probe.Finish();

  const TNoiseWarning* governor = Find(warnings, "governor");
  ASSERT_NE(governor, nullptr);
  EXPECT_NE(governor->message.find("cpu8 is \"powersave\""), std::string::npos) << governor->message;

  // All 14 others were busy; cpu1, cpu2, cpu9 and cpu10 the whole time.
  const TNoiseWarning* busy = Find(warnings, "busy processors");
  ASSERT_NE(busy, nullptr);
  // The 15 processors of the recording less cpu8, which runs the benchmark.
  EXPECT_EQ(busy->size, 14);
  EXPECT_NE(busy->message.find("14 other processors were busy"), std::string::npos) << busy->message;
  EXPECT_NE(busy->message.find(": cpu1 100.0%, cpu2 100.0%"), std::string::npos) << busy->message;
  EXPECT_EQ(busy->message.find("cpu8 "), std::string::npos) << "the benchmark's own processor is no noise";

  // cpu8: 11 of 202 ticks stolen; all processors 41 of 3030.
  const TNoiseWarning* steal = Find(warnings, "steal");
  ASSERT_NE(steal, nullptr);
  // The size is cpu8's own share, 11 / 202 = 0.0545, not the machine's 41 / 3030 = 0.0135. The
  // message shows both as percentages with one decimal.
  EXPECT_NEAR(steal->size, 11.0 / 202, 1e-9);
  EXPECT_NE(steal->message.find("5.4% of cpu8's time and 1.4% of all processors' time"), std::string::npos)
      << steal->message;

  const TNoiseWarning* load = Find(warnings, "load average");
  ASSERT_NE(load, nullptr);
  EXPECT_DOUBLE_EQ(load->size, 29.99);
  EXPECT_NE(load->message.find("29.99"), std::string::npos);

  int builds = 0;
  for (const TNoiseWarning& warning : warnings) builds += warning.kind == "build";
  EXPECT_EQ(builds, 2) << "debug and checked";
}

TEST(NoiseProbeTest, AQuietMachineGivesNoWarning) {
  // Four processors, the benchmark on cpu2; cpu0, 1 and 3 nearly idle.
  TReplayFiles files;
  files.stats = {Recorded("quiet4-stat-start.txt"), Recorded("quiet4-stat-end.txt")};
  files.files["/proc/loadavg"] = Recorded("quiet4-loadavg.txt");
  files.files["/sys/devices/system/cpu/cpu2/cpufreq/scaling_governor"] = "performance\n";
  TNoiseProbe probe(files, 2, TBuildFacts{true, false});
  probe.Start();
  EXPECT_TRUE(probe.Finish().empty());

  // Unpinned, the benchmark's own processor is one of the busy ones.
  files.stats = {Recorded("quiet4-stat-start.txt"), Recorded("quiet4-stat-end.txt")};
  // The queue had to be filled again: the first probe's reads removed the start recording, and
  // comparing the end recording with itself would show no busy time.
  TNoiseProbe unpinned(files, std::nullopt, TBuildFacts{true, false});
  unpinned.Start();
  const std::vector<TNoiseWarning> warnings = unpinned.Finish();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message, "1 other processor was busy during the run (share of the run not idle): cpu2 83.6%");
}

TEST(NoiseProbeTest, MissingOrGarbledFilesGiveNoWarningAndNoError) {
  TReplayFiles files;
  // The single text answers every read of /proc/stat, so the readings at Start and at Finish are
  // both unusable. No governor file is given for cpu0 either.
  files.stats = {"garbage"};
  files.files["/proc/loadavg"] = "not a number";
  TNoiseProbe probe(files, 0, TBuildFacts{true, false});
  probe.Start();
  EXPECT_TRUE(probe.Finish().empty());
  TReplayFiles none;
  TNoiseProbe nothing(none, 0, TBuildFacts{true, false});
  // This reader knows no file at all, and there is no earlier reading to compare with.
  EXPECT_TRUE(nothing.Finish().empty()) << "Finish without Start";
}

}  // namespace
}  // namespace quarvel::stats
