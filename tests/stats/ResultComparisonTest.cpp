#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileContents.h"
#include "results/ComparedFile.h"
#include "stats/ResultComparison.h"

namespace quarvel::stats {
namespace {

TResultFile RecordedResults(const std::string& name) {
  return results::ComparedFile(name, platform::ReadFileContents(std::string(QUARVEL_STATS_RECORDED) + "/" + name));
}

// Returns a reference into the comparison, so pass a named object that outlives its use, not a
// temporary.
const TComparedRow& Row(const TComparison& comparison, const std::string& name) {
  for (const TComparedRow& row : comparison.rows)
    if (row.name == name) return row;
  // A missing row ends the test with its name instead of handing back something to dereference.
  throw std::out_of_range(name);
}

// Looks for a part of a note, so callers need not know its position or its full wording.
bool HasNote(const TComparison& comparison, const std::string& text) {
  for (const std::string& note : comparison.notes)
    if (note.find(text) != std::string::npos) return true;
  return false;
}

TEST(ResultComparisonTest, RatiosToTheFirstFileWithIntervalsAndTheirGeometricMean) {
  const TComparison comparison = CompareResults({RecordedResults("results-first.json"), RecordedResults("results-second.json")});
  ASSERT_EQ(comparison.files.size(), 2u);
  EXPECT_EQ(comparison.files[1].machine, "Intel Xeon (8 cores)");

  // The first file's order, then the entry only the second holds.
  std::vector<std::string> names;
  for (const TComparedRow& row : comparison.rows) names.push_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string>{"PosEx_RTLFixed", "PosEx_Vell_IA32_6_a", "PosEx_Vell_IA32_6_b",
                                             "PosEx_Mox_IA32_1_a", "PosEx_Nolt_Pas_5_a"}));

  const TComparedRow& fast = Row(comparison, "PosEx_Vell_IA32_6_a");
  // Cells stand in the order of the files and may be empty, so both are checked before they are
  // dereferenced.
  ASSERT_TRUE(fast.cells[0] && fast.cells[1]);
  EXPECT_DOUBLE_EQ(*fast.cells[0]->ratio, 1.0);
  EXPECT_DOUBLE_EQ(*fast.cells[1]->ratio, 0.5);
  ASSERT_TRUE(fast.cells[1]->ratioInterval);
  // The interval is as wide as the two files' intervals allow: the second's low over the first's
  // high, 4.95 / 10.1 = 0.490, up to the second's high over the first's low, 5.05 / 9.9 = 0.510.
  EXPECT_DOUBLE_EQ(fast.cells[1]->ratioInterval->low, 4.95 / 10.1);
  EXPECT_DOUBLE_EQ(fast.cells[1]->ratioInterval->high, 5.05 / 9.9);
  EXPECT_DOUBLE_EQ(*Row(comparison, "PosEx_RTLFixed").cells[1]->ratio, 2.0);

  // Failed on one side, missing on one side: empty cells, no ratio.
  EXPECT_FALSE(Row(comparison, "PosEx_Vell_IA32_6_b").cells[1]);
  // The cell looks the same for a failed entry and a missing one; only the notes checked below
  // tell the two apart.
  EXPECT_FALSE(Row(comparison, "PosEx_Mox_IA32_1_a").cells[1]);
  const TComparedRow& onlySecond = Row(comparison, "PosEx_Nolt_Pas_5_a");
  EXPECT_FALSE(onlySecond.cells[0]);
  ASSERT_TRUE(onlySecond.cells[1]);
  // The figure is kept, but without one in the first file there is nothing to divide by.
  EXPECT_FALSE(onlySecond.cells[1]->ratio);

  // Geometric mean of 2.0 and 0.5 over the two entries both files timed.
  ASSERT_EQ(comparison.summary.size(), 2u);
  EXPECT_EQ(comparison.summary[1].entries, 2u);
  // The square root of 2.0 * 0.5 is 1: twice as slow and twice as fast cancel. An arithmetic mean
  // would give 1.25.
  EXPECT_DOUBLE_EQ(*comparison.summary[1].ratio, 1.0);
  EXPECT_DOUBLE_EQ(*comparison.summary[0].ratio, 1.0);
  ASSERT_TRUE(comparison.summary[1].ratioInterval);
  EXPECT_LT(comparison.summary[1].ratioInterval->low, 1.0);
  EXPECT_GT(comparison.summary[1].ratioInterval->high, 1.0);

  EXPECT_TRUE(HasNote(comparison, "results-second.json lacks 1 entry of results-first.json: PosEx_Mox_IA32_1_a"));
  EXPECT_TRUE(HasNote(comparison, "results-second.json has 1 entry that results-first.json lacks (no ratio): "
                                  "PosEx_Nolt_Pas_5_a"));
  EXPECT_TRUE(HasNote(comparison, "results-second.json: the benchmark failed for 1 entry: PosEx_Vell_IA32_6_b"));
  // Both files come from the same program version; a note on it appears only when versions differ,
  // as in the next test.
  EXPECT_FALSE(HasNote(comparison, "version"));
  EXPECT_TRUE(HasNote(comparison, "results-second.json was timed by the wall clock, results-first.json by the "
                                  "thread clock"));
}

TEST(ResultComparisonTest, AnotherVersionAndAnotherKindOfFigureGiveNotesNotRatios) {
  const TComparison comparison =
      CompareResults({RecordedResults("results-first.json"), RecordedResults("results-other-version.json")});
  EXPECT_EQ(comparison.files[1].kind, TFigureKind::Score);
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
      CompareResults({RecordedResults("results-other-version.json"), RecordedResults("results-other-version.json")});
  EXPECT_DOUBLE_EQ(*Row(scores, "PosEx_Vell_IA32_6_a").cells[1]->ratio, 1.0);
  EXPECT_FALSE(Row(scores, "PosEx_Vell_IA32_6_a").cells[1]->ratioInterval);
  EXPECT_TRUE(scores.notes.empty());
}

TEST(ResultComparisonTest, NoFilesGiveNoRows) { EXPECT_TRUE(CompareResults({}).rows.empty()); }

// A file the bench command wrote for a candidate that declined to run holds
// it without a figure: compared files keep it as a row with a note.
TEST(ResultComparisonTest, ASkippedCandidateIsANoteNotAnError) {
  const std::string skipped =
      "{\"format_version\": 1, \"kind\": \"benchmark\", \"entries\": ["
      "{\"index\": 0, \"name\": \"PosEx_RTLFixed\", \"score1\": 100, \"score2\": 200, \"total\": 300, "
      "\"failed\": false, \"note\": null},"
      "{\"index\": null, \"name\": \"PosEx\", \"score1\": null, \"score2\": null, \"total\": null, "
      "\"failed\": false, \"note\": \"skipped: needs AVX2\", \"report_line\": null}]}";
  const TComparison comparison =
      CompareResults({results::ComparedFile("a.json", skipped), results::ComparedFile("b.json", skipped)});
  ASSERT_EQ(comparison.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(*Row(comparison, "PosEx_RTLFixed").cells[1]->ratio, 1.0);
  EXPECT_FALSE(Row(comparison, "PosEx").cells[0]);
  EXPECT_FALSE(Row(comparison, "PosEx").cells[1]);
  EXPECT_TRUE(HasNote(comparison, "b.json: no figure (skipped) for 1 entry: PosEx")) << comparison.notes.at(0);
  EXPECT_EQ(comparison.summary[1].entries, 1u);
}

// A loaded candidate is its library's contents and its symbol: two libraries
// under one name are two rows, never a ratio; one library under two names
// (the name follows the file name where symbols clash) is one row.
TEST(ResultComparisonTest, LoadedCandidatesArePairedByTheirCodeNotTheirName) {
  const auto file = [](const std::string& label, const std::string& entries) {
    return results::ComparedFile(label, "{\"format_version\": 1, \"kind\": \"benchmark\", \"entries\": [" + entries + "]}");
  };
  const auto loaded = [](const std::string& name, const std::string& hash, double total) {
    return "{\"name\": \"" + name + "\", \"total\": " + std::to_string(total) +
           ", \"failed\": false, \"library\": \"/tmp/x.so\", \"library_sha256\": \"" + hash +
           "\", \"symbol\": \"PosEx\"}";
  };
  const std::string mine(64, 'a'), theirs(64, 'b');
  const TComparison clash = CompareResults({file("a.json", loaded("PosEx", mine, 100)),
                                            file("b.json", loaded("PosEx", theirs, 20))});
  ASSERT_EQ(clash.rows.size(), 2u);
  EXPECT_EQ(clash.rows[0].name, "PosEx (code aaaaaaaaaaaa)");
  EXPECT_EQ(clash.rows[1].name, "PosEx (code bbbbbbbbbbbb)");
  for (const TComparedRow& row : clash.rows) EXPECT_FALSE(row.cells[1] && row.cells[1]->ratio) << row.name;
  EXPECT_EQ(clash.summary[1].entries, 0u);
  EXPECT_TRUE(HasNote(clash, "PosEx names 2 different pieces of code")) << clash.notes.at(0);

  const TComparison renamed = CompareResults({file("a.json", loaded("PosEx", mine, 100)),
                                              file("b.json", loaded("PosEx (mine.so)", mine, 50) + "," +
                                                                 loaded("PosEx (theirs.so)", theirs, 20))});
  ASSERT_EQ(renamed.rows.size(), 2u);
  EXPECT_EQ(renamed.rows[0].name, "PosEx");
  EXPECT_DOUBLE_EQ(*renamed.rows[0].cells[1]->ratio, 0.5);
  EXPECT_EQ(renamed.rows[1].name, "PosEx (theirs.so)");
  EXPECT_FALSE(renamed.rows[1].cells[1]->ratio);

  // A built-in entry keeps its pairing by name.
  const TComparison builtIn =
      CompareResults({file("a.json", "{\"name\": \"PosEx_RTLFixed\", \"total\": 10}"),
                      file("b.json", "{\"name\": \"PosEx_RTLFixed\", \"total\": 30}")});
  EXPECT_DOUBLE_EQ(*builtIn.rows.at(0).cells[1]->ratio, 3.0);
}

TEST(ResultComparisonTest, TheRatioOfTwoRunsComesFromBothRunsRounds) {
  const std::vector<double> earlier{0.50, 0.51, 0.49, 0.505, 0.495, 0.50, 0.502, 0.498};
  const TComparedCell same = RatioOfRuns(earlier, earlier);
  EXPECT_DOUBLE_EQ(*same.ratio, 1.0);
  EXPECT_LT(same.ratioInterval->low, 1.0);
  EXPECT_GT(same.ratioInterval->high, 1.0);
  EXPECT_GE(same.ratioInterval->coverage, 0.95);
  std::vector<double> later;
  for (double ratio : earlier) later.push_back(ratio * 1.05);
  const TComparedCell slower = RatioOfRuns(later, earlier);
  EXPECT_NEAR(*slower.ratio, 1.05, 1e-12);
  EXPECT_GT(slower.ratioInterval->low, 1.0) << "5 % apart with rounds 2 % wide";
  EXPECT_LT(slower.ratioInterval->high, 1.1);
  EXPECT_THROW(RatioOfRuns({}, earlier), std::invalid_argument);
}

TEST(ResultComparisonTest, RunsInBlocksAreComparedByTheirBlocksWhichSeeWhatChangesBetweenProcesses) {
  // One code, two runs of six processes of two rounds each: every process
  // puts the entry at a speed of its own (about 1 % apart), and its two
  // rounds repeat that speed closely, so the rounds are six pairs, not
  // twelve draws. Taken as twelve, they call the runs' 0.85 % apart a
  // difference; the blocks do not. A true 5 % slowdown stands out of both
  // runs' blocks.
  const auto run = [](std::vector<double> states, double factor) {
    std::vector<double> ratios;
    for (double state : states)
      for (double wobble : {0.999, 1.001}) ratios.push_back(0.5 * factor * state * wobble);
    return ratios;
  };
  const std::vector<std::size_t> blocks(6, 2);
  const std::vector<double> earlier = run({1.00, 1.01, 0.99, 1.012, 0.995, 1.004}, 1.0);
  const std::vector<double> later = run({1.013, 1.005, 1.018, 1.001, 1.020, 1.008}, 1.0);
  const TComparedCell byRounds = RatioOfRuns(later, earlier);
  EXPECT_GT(byRounds.ratioInterval->low, 1.0) << "the rounds call the same code slower";
  const TComparedCell same = RatioOfBlockedRuns(later, blocks, earlier, blocks);
  EXPECT_DOUBLE_EQ(*same.ratio, *byRounds.ratio);
  EXPECT_LT(same.ratioInterval->low, 1.0);
  EXPECT_GT(same.ratioInterval->high, 1.0);
  EXPECT_DOUBLE_EQ(same.ratioInterval->coverage, 0.95);
  const TComparedCell slower = RatioOfBlockedRuns(run({1.013, 1.005, 1.018, 1.001, 1.020, 1.008}, 1.05), blocks,
                                                  earlier, blocks);
  EXPECT_GT(slower.ratioInterval->low, 1.03);
  EXPECT_THROW(RatioOfBlockedRuns(later, std::vector<std::size_t>{12}, earlier, blocks), std::invalid_argument);
  EXPECT_THROW(RatioOfBlockedRuns(later, std::vector<std::size_t>{6, 5}, earlier, blocks), std::invalid_argument);
}

}  // namespace
}  // namespace quarvel::stats
