// The kinds of generated case, rows of a table: a seed and a case number
// give the case an earlier run saw (its replay command depends on it), each
// kind comes up about as often as its weight says, and a run counts the
// cases of each kind whatever its number of workers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "candidates/CandidateTable.h"
#include "fuzz/CaseGenerator.h"
#include "fuzz/CaseKinds.h"
#include "fuzz/FuzzRun.h"

namespace quarvel::fuzz {
namespace {

uint32_t BytesDigest(const std::string& bytes) {
  uint32_t digest = 2166136261u;  // FNV-1a
  for (const unsigned char byte : bytes) digest = (digest ^ byte) * 16777619u;
  return digest;
}

TEST(CaseKinds, ASeedAndCaseNumberGiveTheCaseOfEarlierRuns) {
  const struct {
    uint64_t seed, number;
    const char* kind;
    std::size_t textLength, patternLength;
    int32_t Offset;
    uint32_t digest;  // of the pattern's bytes then the text's
    const char* why;
  } rows[] = {
      {7, 1, "random_pattern", 55, 1, 27, 0xaa0f3f33, "a pattern of its own"},
      {7, 2, "planted", 1, 1, 1, 0x5d1cd035, "a one-byte text"},
      {7, 4, "same_pointer", 9, 9, 5, 0x1c83f9d3, "the pattern is the text"},
      {7, 7, "near_miss", 18, 5, 1, 0x7e29d6bc, "a planted pattern changed"},
      {7, 17, "longer_pattern", 571, 575, -1, 0x41fec3ae, "an Offset below 1"},
      {7, 20, "repeated_prefix", 47, 22, 20, 0x7e136a7e, "a prefix repeated"},
      {7, 33, "empty_pattern", 5, 0, 1, 0x357a96bc, "the empty pattern"},
      {7, 5725, "planted", 262201, 59, 1, 0x54e71bf2, "around the two-stream starts"},
      {123456789, 2, "planted", 218, 1, -2147483648, 0x0eebfb43, "the lowest Offset"},
      {123456789, 7, "near_miss", 416, 251, 2147483629, 0xcf0d6850, "an Offset next to the largest"},
      {123456789, 57, "near_miss", 7230, 512, 147, 0xa04fc22d, "a long text's near-miss"},
      {123456789, 23049, "planted", 262145, 5, 1, 0xc69b9d71, "a long text planted at the first start"},
  };
  TFuzzCase c;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.why) + ": case " + std::to_string(row.number) + " of seed " +
                 std::to_string(row.seed));
    const TCaseLabel label = TCaseGenerator(row.seed).Generate(row.number, c);
    EXPECT_STREQ(CaseKindName(label.kind), row.kind);
    EXPECT_EQ(c.text.size(), row.textLength);
    EXPECT_EQ(c.pattern.size(), row.patternLength);
    EXPECT_EQ(c.Offset, row.Offset);
    EXPECT_EQ(BytesDigest(c.pattern + c.text), row.digest);
  }
}

TEST(CaseKinds, EachComesUpAsOftenAsItsWeightAndARunCountsThem) {
  constexpr uint64_t CASES = 40000;
  TKindCounts generated{};
  const TCaseGenerator generator(11);
  TFuzzCase c;
  for (uint64_t i = 0; i < CASES; ++i) ++generated[generator.Generate(i, c).kind];
  uint32_t weights = 0;
  for (const TCaseKind& kind : CaseKinds()) weights += kind.weight;
  for (std::size_t k = 0; k < CASE_KIND_COUNT; ++k) {
    // Empty and long texts move a few cases from one kind to another.
    const double expected = static_cast<double>(CASES) * CaseKinds()[k].weight / weights;
    EXPECT_NEAR(static_cast<double>(generated[k]), expected, expected * 0.15) << CaseKinds()[k].name;
  }
  const auto reference = [](CountedString SubStr, CountedString S, int32_t Offset) {
    return CandidateEntry(0).function(SubStr, S, Offset);
  };
  for (const unsigned jobs : {1u, 3u}) {
    TFuzzOptions options;
    options.seed = 11;
    options.limits.cases = CASES;
    options.jobs = jobs;
    EXPECT_EQ(FuzzCandidate(reference, reference, options).counts.kinds, generated) << jobs << " jobs";
  }
}

}  // namespace
}  // namespace quarvel::fuzz
