// A sweep over the smallest sizes: every contestant timed on every cell
// beside the read loop, a wrong or faulting contestant dropped with the
// reason while the others go on, and the shares taken against the read loop.
#include "sweep/SizeSweep.h"

#include <gtest/gtest.h>

#include <iostream>

#include "sweep/PeerSearches.h"
#include "sweep/SweepRows.h"
#include "sweep/TextCopies.h"

namespace quarvel::sweep {
namespace {

int32_t AlwaysOne(CountedString, CountedString, int32_t) { return 1; }

// Right on every check, then a fault in the timed calls.
int32_t TrapsWhenTimed(CountedString SubStr, CountedString S, int32_t Offset) {
  static int calls = 0;
  if (++calls > 200) __builtin_trap();
  return peers::PeerMemmem(SubStr, S, Offset);
}

TSweepOptions TinyOptions(std::size_t largest) {
  TSweepOptions options;
  options.sizes = SweepSizes(SMALLEST_SIZE, largest);
  options.repetitions = 2;
  options.batchSeconds = 0.0002;
  options.coldBytes = std::size_t{1} << 20;
  return options;
}

TEST(SizeSweep, TimesEveryCellOfEveryContestantAndDropsTheWrongOnes) {
  const std::vector<TSweepContestant> contestants = {
      {"memmem", peers::PeerMemmem, "peer"},
      {"always one", AlwaysOne, "entry"},
      {"traps when timed", TrapsWhenTimed, "entry"},
  };
  const TSweepOptions options = TinyOptions(64);
  std::size_t cellsHeard = 0;
  const TSweepTimes times = RunSizeSweep(contestants, options, [&](std::size_t done, std::size_t total, const std::string&) {
    EXPECT_EQ(done, cellsHeard++);
    EXPECT_EQ(total, 2 * std::size(PATTERN_KINDS) * std::size(TEXT_STATES));
  });
  const std::size_t cells = 2 * std::size(PATTERN_KINDS) * std::size(TEXT_STATES);
  EXPECT_EQ(cellsHeard, cells);

  for (const TSweepContestantTimes* complete : {&times.readLoop, &times.contestants[0]}) {
    SCOPED_TRACE(complete->contestant.name);
    EXPECT_FALSE(complete->failure);
    ASSERT_EQ(complete->cells.size(), cells);
    for (const TSweepCellTimes& cell : complete->cells) EXPECT_EQ(cell.nsPerCall.size(), options.repetitions);
  }
  ASSERT_TRUE(times.contestants[1].failure);
  EXPECT_NE(times.contestants[1].failure->find("returned 1 instead of 0 for a 1-byte pattern (16 B, first_absent, warm)"),
            std::string::npos)
      << *times.contestants[1].failure;
  EXPECT_TRUE(times.contestants[1].cells.empty());
  ASSERT_TRUE(times.contestants[2].failure);
  EXPECT_NE(times.contestants[2].failure->find("16 B"), std::string::npos) << *times.contestants[2].failure;
  EXPECT_LT(times.contestants[2].cells.size(), cells);

  const std::vector<TSweepRow> rows = SweepRows(times.contestants[0], times.readLoop);
  ASSERT_EQ(rows.size(), cells);
  for (const TSweepRow& row : rows) {
    ASSERT_TRUE(row.shareOfReadBandwidth);
    EXPECT_GT(row.shareOfReadBandwidth->median, 0);
    EXPECT_GT(row.gigabytesPerSecond.median, 0);
    // The fastest batch gives the highest rate, of the bytes each call looked at.
    EXPECT_DOUBLE_EQ(row.gigabytesPerSecond.maximum * row.nsPerCall.minimum, row.facts.bytesPerCall);
  }
  for (const TSweepRow& row : SweepRows(times.readLoop, times.readLoop)) EXPECT_FALSE(row.shareOfReadBandwidth);
}

// Two sides given the same options meet the same cells: one with the read
// loops, one without, taking turns round by round as the program and a
// candidates' process do. Each round of one pairs with the same round of
// the other, so the shares come out batch by batch.
TEST(SizeSweep, TwoSidesTakingTurnsTimeTheSameCellsRoundByRound) {
  const TSweepOptions options = TinyOptions(64);
  TSweepSide withLoops({{"memmem", peers::PeerMemmem, "peer"}}, options, true);
  TSweepSide alone({{"always one", AlwaysOne, "entry"}, {"string_view", peers::PeerStringViewFind, "peer"}}, options, false);
  for (std::size_t cell = 0; cell < CellCount(options); ++cell) {
    EXPECT_EQ(withLoops.CellName(cell), alone.CellName(cell));
    withLoops.BeginCell(cell);
    alone.BeginCell(cell);
    for (unsigned round = 0; round < options.repetitions; ++round) {
      alone.TimeRound();
      withLoops.TimeRound();
    }
    withLoops.EndCell();
    alone.EndCell();
  }
  EXPECT_EQ(withLoops.CellName(1), "16 B, first_absent, cold");
  EXPECT_TRUE(alone.Times().readLoopNames.empty());
  EXPECT_TRUE(alone.Times().readLoop.cells.empty());
  ASSERT_TRUE(alone.Times().contestants[0].failure);  // checked on its side too
  const TSweepContestantTimes& peer = alone.Times().contestants[1];
  ASSERT_EQ(peer.cells.size(), CellCount(options));
  const std::vector<TSweepRow> rows = SweepRows(peer, withLoops.Times().readLoop);
  ASSERT_EQ(rows.size(), CellCount(options));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].facts.sizeBytes, withLoops.Times().contestants[0].cells[i].facts.sizeBytes);
    EXPECT_EQ(rows[i].facts.bytesPerCall, withLoops.Times().contestants[0].cells[i].facts.bytesPerCall);
    EXPECT_TRUE(rows[i].shareOfReadBandwidth);
  }
}

// The cold state against the warm one on a text larger than the first
// caches: reported, not asserted, as a shared machine can make either slow.
TEST(SizeSweep, ReportsHowMuchSlowerTheColdStateReads) {
  TSweepOptions options = TinyOptions(std::size_t{1} << 20);
  options.sizes = {std::size_t{1} << 20};
  options.repetitions = 1;
  options.batchSeconds = 0.002;
  options.coldBytes = 2 * LastLevelCacheBytes();
  const TSweepTimes times = RunSizeSweep({}, options);
  double warm = 0, cold = 0;
  for (const TSweepCellTimes& cell : times.readLoop.cells) {
    if (cell.facts.kind != TPatternKind::FirstAbsent) continue;
    if (cell.facts.state == TTextState::Warm) warm = cell.nsPerCall.at(0);
    if (cell.facts.state == TTextState::Cold) cold = cell.nsPerCall.at(0);
  }
  ASSERT_GT(warm, 0);
  ASSERT_GT(cold, 0);
  RecordProperty("cold_over_warm_1MiB", std::to_string(cold / warm));
  std::cout << "read loop on 1 MiB: warm " << warm << " ns, cold " << cold << " ns per call (" << cold / warm
            << " times)\n";
}

}  // namespace
}  // namespace quarvel::sweep
