#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileContents.h"
#include "stats/ResultComparison.h"

namespace quarvel::stats {
namespace {

TResultFile Recorded(const std::string& name) {
  return ResultFileFromJson(name, platform::ReadFileContents(std::string(QUARVEL_STATS_RECORDED) + "/" + name));
}

const TComparedRow& Row(const TComparison& comparison, const std::string& name) {
  for (const TComparedRow& row : comparison.rows)
    if (row.name == name) return row;
  throw std::out_of_range(name);
}

bool HasNote(const TComparison& comparison, const std::string& text) {
  for (const std::string& note : comparison.notes)
    if (note.find(text) != std::string::npos) return true;
  return false;
}

TEST(ResultComparisonTest, RatiosToTheFirstFileWithIntervalsAndTheirGeometricMean) {
  const TComparison comparison = CompareResults({Recorded("results-first.json"), Recorded("results-second.json")});
  ASSERT_EQ(comparison.files.size(), 2u);
  EXPECT_EQ(comparison.files[1].machine, "Intel Xeon (8 cores)");

  // The first file's order, then the entry only the second holds.
  std::vector<std::string> names;
  for (const TComparedRow& row : comparison.rows) names.push_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string>{"PosEx_RTLFixed", "PosEx_Vell_IA32_6_a", "PosEx_Vell_IA32_6_b",
                                             "PosEx_Mox_IA32_1_a", "PosEx_Nolt_Pas_5_a"}));

  const TComparedRow& fast = Row(comparison, "PosEx_Vell_IA32_6_a");
  ASSERT_TRUE(fast.cells[0] && fast.cells[1]);
  EXPECT_DOUBLE_EQ(*fast.cells[0]->ratio, 1.0);
  EXPECT_DOUBLE_EQ(*fast.cells[1]->ratio, 0.5);
  ASSERT_TRUE(fast.cells[1]->ratioInterval);
  EXPECT_DOUBLE_EQ(fast.cells[1]->ratioInterval->low, 4.95 / 10.1);
  EXPECT_DOUBLE_EQ(fast.cells[1]->ratioInterval->high, 5.05 / 9.9);
  EXPECT_DOUBLE_EQ(*Row(comparison, "PosEx_RTLFixed").cells[1]->ratio, 2.0);

  // Failed on one side, missing on one side: empty cells, no ratio.
  EXPECT_FALSE(Row(comparison, "PosEx_Vell_IA32_6_b").cells[1]);
  EXPECT_FALSE(Row(comparison, "PosEx_Mox_IA32_1_a").cells[1]);
  const TComparedRow& onlySecond = Row(comparison, "PosEx_Nolt_Pas_5_a");
  EXPECT_FALSE(onlySecond.cells[0]);
  ASSERT_TRUE(onlySecond.cells[1]);
  EXPECT_FALSE(onlySecond.cells[1]->ratio);

  // Geometric mean of 2.0 and 0.5 over the two entries both files timed.
  ASSERT_EQ(comparison.summary.size(), 2u);
  EXPECT_EQ(comparison.summary[1].entries, 2u);
  EXPECT_DOUBLE_EQ(*comparison.summary[1].ratio, 1.0);
  EXPECT_DOUBLE_EQ(*comparison.summary[0].ratio, 1.0);
  ASSERT_TRUE(comparison.summary[1].ratioInterval);
  EXPECT_LT(comparison.summary[1].ratioInterval->low, 1.0);
  EXPECT_GT(comparison.summary[1].ratioInterval->high, 1.0);

  EXPECT_TRUE(HasNote(comparison, "results-second.json lacks 1 entry of results-first.json: PosEx_Mox_IA32_1_a"));
  EXPECT_TRUE(HasNote(comparison, "results-second.json has 1 entry that results-first.json lacks (no ratio): "
                                  "PosEx_Nolt_Pas_5_a"));
  EXPECT_TRUE(HasNote(comparison, "results-second.json: the benchmark failed for 1 entry: PosEx_Vell_IA32_6_b"));
  EXPECT_FALSE(HasNote(comparison, "version"));
  EXPECT_TRUE(HasNote(comparison, "results-second.json was timed by the wall clock, results-first.json by the "
                                  "thread clock"));
}

TEST(ResultComparisonTest, AnotherVersionAndAnotherKindOfFigureGiveNotesNotRatios) {
  const TComparison comparison =
      CompareResults({Recorded("results-first.json"), Recorded("results-other-version.json")});
  EXPECT_EQ(comparison.files[1].kind, TFigureKind::fkScore);
  EXPECT_TRUE(HasNote(comparison, "results-other-version.json was written by program version 1.7.0.2, "
                                  "results-first.json by 1.6.4.0"));
  EXPECT_TRUE(HasNote(comparison, "no ratios between them"));
  EXPECT_TRUE(HasNote(comparison, "lacks 2 entries of results-first.json: PosEx_Vell_IA32_6_b, PosEx_Mox_IA32_1_a"));
  const TComparedRow& reference = Row(comparison, "PosEx_RTLFixed");
  ASSERT_TRUE(reference.cells[1]);
  EXPECT_DOUBLE_EQ(reference.cells[1]->figure, 230);
  EXPECT_FALSE(reference.cells[1]->ratio);
  EXPECT_EQ(comparison.summary[1].entries, 0u);
  EXPECT_FALSE(comparison.summary[1].ratio);

  // Two single-run files compare by their total score, without intervals.
  const TComparison scores =
      CompareResults({Recorded("results-other-version.json"), Recorded("results-other-version.json")});
  EXPECT_DOUBLE_EQ(*Row(scores, "PosEx_Vell_IA32_6_a").cells[1]->ratio, 1.0);
  EXPECT_FALSE(Row(scores, "PosEx_Vell_IA32_6_a").cells[1]->ratioInterval);
  EXPECT_TRUE(scores.notes.empty());
}

TEST(ResultComparisonTest, FilesThatHoldNoResultsAreRefusedByName) {
  const struct {
    const char* json;
    const char* message;
  } BAD[] = {
      {"{\"entries\": [", "\"x.json\" is not a result file of quarvel-cli bench: it is not valid JSON"},
      {"[1, 2]", "it has no \"entries\" list"},
      {"{\"entries\": [{\"rank\": 1}]}", "an entry has no name"},
      {"{\"entries\": [{\"name\": \"a\"}]}", "entry a has neither"},
      {"{\"kind\": \"validation\", \"entries\": []}", "it holds \"validation\" results, not benchmark results"},
  };
  for (const auto& bad : BAD) {
    try {
      ResultFileFromJson("x.json", bad.json);
      ADD_FAILURE() << bad.json;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
    }
  }
  EXPECT_TRUE(CompareResults({}).rows.empty());
}

}  // namespace
}  // namespace quarvel::stats
