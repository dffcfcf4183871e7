// The results of a repeated run with a precision target, from planted
// rounds: every entry's interval lies within the precision, and whether the
// run and each entry report it reached depends on whether the intervals can
// be trusted to cover another run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/RepeatedBench.h"

namespace quarvel::cli {
namespace {

// Six rounds in three blocks of two, the same times in every round.
engine::TRepeatedEntry Exact(const std::string& name, double time) {
  engine::TRepeatedEntry entry;
  entry.index = 0;
  entry.name = name;
  TPrecisionTiming timing;
  timing.thread = timing.wall = {time, time, time};
  TPrecisionTiming baseline;
  baseline.thread = baseline.wall = {1, 1, 1};
  entry.timings.assign(6, timing);
  entry.baselineBefore.assign(6, baseline);
  entry.baselineAfter.assign(6, baseline);
  entry.blocks = {2, 2, 2};
  return entry;
}

TEST(RepeatedTableTest, NoEntryReachesAPrecisionThatTheRunCannotTrust) {
  struct TCase {
    std::size_t blocks, sharedRounds;
    bool reached;
    const char* summary;
  };
  const TCase cases[] = {
      {3, 0, true, "reached by every entry"},
      {3, 4, false, "most rounds shared their core"},
      {2, 0, false, "the run had 2 blocks of rounds"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.summary);
    const std::vector<engine::TRepeatedEntry> entries{Exact("fast", 0.5), Exact("slow", 2.0), Exact("self", 1.0)};
    TRepeatedBenchOptions options;
    options.plan.rounds = 6;
    options.plan.precision = 0.01;
    options.plan.roundsPerBlock = 2;
    options.baselineName = "self";
    engine::TRoundsDone done;
    done.rounds = 6;
    done.blocks = c.blocks;
    done.sharedRounds = c.sharedRounds;
    done.coreLooks = 12;
    const TResultTable table = RepeatedResultTable(entries, options, done, {});
    EXPECT_EQ(table.context["precision_reached"], c.reached);
    ASSERT_EQ(table.entries.size(), 2u);
    for (const auto& entry : table.entries) EXPECT_EQ(entry["ratio_to_baseline"]["precision_reached"], c.reached);
    bool said = false;
    for (const std::string& line : table.summary) said = said || line.find(c.summary) != std::string::npos;
    EXPECT_TRUE(said) << "the summary says why";
  }
}

}  // namespace
}  // namespace quarvel::cli
