// The chart's lines from a sweep's JSON: one kind and state picked out,
// sizes in order, the ceiling first; anything else gets a message.
#include "results/SweepChart.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "results/DocumentError.h"
#include "support/SweepResults.h"

namespace quarvel::results {
namespace {

using sweep::TPatternKind;
using sweep::TSweepChartData;
using sweep::TTextState;
using testing::SweepResultsJson;

// The order is unsorted on purpose of the checks below: the peer stands before the ceiling and its
// 64-byte row before its 16-byte one. The last entry has no rows. Tests refer to entries by
// position, so entries[0] must remain the peer.
const std::string SWEEP = SweepResultsJson({
    {"glibc memmem", "peer", {{64, "first_absent", "warm", 5}, {16, "first_absent", "warm", 2}, {16, "at_end", "warm", 3}}},
    {"read bandwidth (AVX2 loads)", "read_bandwidth", {{16, "first_absent", "warm", 6}, {64, "first_absent", "warm", 20},
                                                       {16, "first_absent", "cold", 1}}},
    {"failed at once", "entry", {}},
});

TEST(SweepChart, PicksOneKindAndStateWithTheCeilingFirstAndSizesInOrder) {
  ASSERT_TRUE(IsResultDocument(SWEEP));
  const TSweepChartData data = ReadSweepChart("s.json", SWEEP, TPatternKind::FirstAbsent, TTextState::Warm);
  // Three entries give two lines, since the one without rows has nothing to draw.
  ASSERT_EQ(data.lines.size(), 2u);
  EXPECT_TRUE(data.lines[0].ceiling);
  EXPECT_EQ(data.lines[0].name, "read bandwidth (AVX2 loads)");
  // The peer has three rows; the "at_end" one is left out for its kind.
  ASSERT_EQ(data.lines[1].points.size(), 2u);
  EXPECT_EQ(data.lines[1].points[0].sizeBytes, 16u);
  EXPECT_DOUBLE_EQ(data.lines[1].points[0].gigabytesPerSecond, 2);
  // The 64-byte row was given as 5, and its interval reaches one above that.
  EXPECT_DOUBLE_EQ(data.lines[1].points[1].intervalHigh, 6);
  const TSweepChartData cold = ReadSweepChart("s.json", SWEEP, TPatternKind::FirstAbsent, TTextState::Cold);
  // Only the bandwidth has a cold row, so a chart of nothing but the ceiling is still a valid
  // result.
  ASSERT_EQ(cold.lines.size(), 1u);
  EXPECT_TRUE(cold.lines[0].ceiling);
}

TEST(SweepChart, NamesALoadedCandidateWithItsLibrarysFile) {
  // Edits a parsed copy, so the shared text stays as it is for the other tests.
  nlohmann::json document = nlohmann::json::parse(SWEEP);
  document["entries"][0]["role"] = "candidate";
  document["entries"][0]["name"] = "PosEx";
  document["entries"][0]["library"] = "mine.so";
  const TSweepChartData data = ReadSweepChart("s.json", document.dump(), TPatternKind::FirstAbsent, TTextState::Warm);
  ASSERT_EQ(data.lines.size(), 2u);
  // Index 1, because the ceiling moves to the front although it is second in the document.
  EXPECT_EQ(data.lines[1].name, "PosEx (mine.so)");
  document["entries"][0]["name"] = "PosEx (mine.so)";
  EXPECT_EQ(ReadSweepChart("s.json", document.dump(), TPatternKind::FirstAbsent, TTextState::Warm).lines[1].name,
            "PosEx (mine.so)")
      << "a name that already carries the file keeps it once";
}

TEST(SweepChart, InputWithoutASweepGetsAMessage) {
  EXPECT_FALSE(IsResultDocument("PosEx_RTLFixed\t0\t1\t2\t3\n")) << "report lines are read as such";
  // Each message leads to the exact spot, counting from 1: entries[0] is "entry 1" and rows[0] is
  // "item 1".
  const struct {
    std::string contents;
    const char* message;
  } cases[] = {
      {R"({"format_version": 1, "kind": "sweep"})", "s.json: the document has no \"entries\" list"},
      {R"({"format_version": 1, "kind": "sweep", "entries": [{"name": "x", "rows": [{"kind": "first_absent"}]}]})",
       "s.json: entry 1 (x) \"rows\", item 1 has no \"size_bytes\""},
  };
  for (const auto& c : cases) {
    try {
      ReadSweepChart("s.json", c.contents, TPatternKind::FirstAbsent, TTextState::Warm);
      ADD_FAILURE() << c.contents;
    } catch (const TDocumentError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  // A well-formed document with nothing to draw raises a different type from the malformed ones
  // above, so a caller can tell the two apart.
  EXPECT_THROW(ReadSweepChart("s.json", R"({"format_version": 1, "kind": "sweep", "entries": []})",
                              TPatternKind::FirstAbsent, TTextState::Warm),
               sweep::SweepChartInputError)
      << "no figures for first_absent texts in the warm state";
  EXPECT_EQ(sweep::KindNamed("at_end"), TPatternKind::AtEnd);
  EXPECT_EQ(sweep::StateNamed("untrained"), TTextState::Untrained);
  // A state's name is no pattern kind; an unknown name throws and never falls back to a default.
  EXPECT_THROW(sweep::KindNamed("Warm"), std::invalid_argument);
  EXPECT_THROW(sweep::StateNamed("hot"), std::invalid_argument);
}

}  // namespace
}  // namespace quarvel::results
