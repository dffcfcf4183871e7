// The chart's lines from a sweep's JSON: one kind and state picked out,
// sizes in order, the ceiling first; anything else gets a message.
#include "sweep/SweepChartData.h"

#include <gtest/gtest.h>

#include "support/SweepResults.h"

namespace quarvel::sweep {
namespace {

using testing::SweepResultsJson;

// Rows are out of order on purpose: the peer comes before the ceiling and size 64 before 16, so a
// reader that kept input order would fail. The at_end row with 3 must not leak into a first_absent
// chart.
const std::string SWEEP = SweepResultsJson({
    {"glibc memmem", "peer", {{64, "first_absent", "warm", 5}, {16, "first_absent", "warm", 2}, {16, "at_end", "warm", 3}}},
    {"read bandwidth (AVX2 loads)", "read_bandwidth", {{16, "first_absent", "warm", 6}, {64, "first_absent", "warm", 20},
                                                       {16, "first_absent", "cold", 1}}},
    {"failed at once", "entry", {}},
});

TEST(SweepChartData, PicksOneKindAndStateWithTheCeilingFirstAndSizesInOrder) {
  ASSERT_TRUE(IsSweepResults(SWEEP));
  const TSweepChartData data = ReadSweepChart(SWEEP, TPatternKind::FirstAbsent, TTextState::Warm);
  // The entry without rows yields no line, so three entries give two lines. ASSERT stops the test
  // here because the next lines index into the vector.
  ASSERT_EQ(data.lines.size(), 2u);
  EXPECT_TRUE(data.lines[0].ceiling);
  EXPECT_EQ(data.lines[0].name, "read bandwidth (AVX2 loads)");
  ASSERT_EQ(data.lines[1].points.size(), 2u);
  EXPECT_EQ(data.lines[1].points[0].sizeBytes, 16u);
  EXPECT_DOUBLE_EQ(data.lines[1].points[0].gigabytesPerSecond, 2);
  // The upper bound belongs to the 64-byte row whose figure is 5, which was given first and has to
  // come out second.
  EXPECT_DOUBLE_EQ(data.lines[1].points[1].intervalHigh, 6);
  // Only the ceiling has a cold row, so the peer drops out rather than staying as an empty line.
  const TSweepChartData cold = ReadSweepChart(SWEEP, TPatternKind::FirstAbsent, TTextState::Cold);
  ASSERT_EQ(cold.lines.size(), 1u);
  EXPECT_TRUE(cold.lines[0].ceiling);
}

TEST(SweepChartData, InputWithoutASweepGetsAMessage) {
  // Each message is a fragment looked up inside the full error text. Entries and rows are numbered
  // from 1 in it.
  const struct {
    std::string contents;
    const char* message;
  } cases[] = {
      {"PosEx_RTLFixed\t0\t1\t2\t3\n", "not a JSON document"},
      {R"({"kind": "benchmark", "entries": []})", "not the results of a size sweep"},
      {R"({"kind": "sweep"})", "has no \"entries\""},
      {R"({"kind": "sweep", "entries": [{"name": "x", "rows": [{"kind": "first_absent"}]}]})", "entry 1, row 1 has no \"state\""},
      {R"({"kind": "sweep", "entries": []})", "no figures for first_absent texts in the warm state"},
  };
  for (const auto& c : cases) {
    try {
      ReadSweepChart(c.contents, TPatternKind::FirstAbsent, TTextState::Warm);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << c.contents;
    } catch (const SweepChartInputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(KindNamed("at_end"), TPatternKind::AtEnd);
  EXPECT_EQ(StateNamed("untrained"), TTextState::Untrained);
  // A state's name is no kind, and unknown names throw instead of falling back to a default.
  EXPECT_THROW(KindNamed("Warm"), std::invalid_argument);
  EXPECT_THROW(StateNamed("hot"), std::invalid_argument);
}

}  // namespace
}  // namespace quarvel::sweep
