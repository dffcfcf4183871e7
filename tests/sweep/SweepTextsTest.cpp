// The generated texts hold what each kind promises: the first byte really
// absent, the planted match really at the end, the copied pattern found
// where the generator says, and every length that fits, from the smallest
// sizes to the largest.
#include "sweep/SweepTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>

namespace quarvel::sweep {
namespace {

// Naive first occurrence, 1-based; 0 for none: an oracle that shares no
// code with the generator.
int32_t FirstOccurrence(std::string_view text, std::string_view pattern) {
  for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at)
    if (text.compare(at, pattern.size(), pattern) == 0) return static_cast<int32_t>(at + 1);
  return 0;
}

TEST(SweepTexts, EveryKindHoldsWhatItPromisesAtEverySmallSize) {
  for (std::size_t size : {std::size_t{16}, std::size_t{64}, std::size_t{256}, std::size_t{4096}})
    for (TPatternKind kind : PATTERN_KINDS) {
      const TSweepText made = MakeSweepText(size, kind, 7);
      const std::string_view text = made.text.View();
      SCOPED_TRACE(SizeText(size) + ", " + KindName(kind));
      ASSERT_EQ(text.size(), size);
      std::size_t expectedPatterns = 0;
      for (std::size_t length : PATTERN_LENGTHS) expectedPatterns += length <= size;
      ASSERT_EQ(made.patterns.size(), expectedPatterns);
      for (std::size_t k = 0; k < made.patterns.size(); ++k) {
        const TSweepPattern& p = made.patterns[k];
        const std::string_view pattern = p.pattern.View();
        EXPECT_EQ(pattern.size(), PATTERN_LENGTHS[k]);
        EXPECT_EQ(p.expected, FirstOccurrence(text, pattern)) << pattern;
        switch (kind) {
          case TPatternKind::FirstAbsent:
            EXPECT_EQ(text.find(pattern[0]), std::string_view::npos) << pattern;
            EXPECT_EQ(p.bytesExamined, static_cast<int64_t>(size));
            break;
          case TPatternKind::FromText:
            EXPECT_GT(p.expected, 0);
            EXPECT_EQ(p.bytesExamined, p.expected - 1 + static_cast<int64_t>(pattern.size()));
            break;
          case TPatternKind::AtEnd:
            EXPECT_EQ(p.expected, static_cast<int32_t>(size - pattern.size() + 1)) << pattern;
            EXPECT_EQ(p.bytesExamined, static_cast<int64_t>(size));
            break;
        }
      }
    }
}

// The largest sizes, with oracles fast enough for megabytes: a byte search
// for the absent first byte and for the reserved last byte, and the
// Boyer-Moore-Horspool searcher for the first occurrence of a copied pattern.
TEST(SweepTexts, EveryKindHoldsWhatItPromisesAtTheLargestSizes) {
  for (std::size_t size : {std::size_t{1} << 20, SweepSizes().back()})
    for (TPatternKind kind : PATTERN_KINDS) {
      const TSweepText made = MakeSweepText(size, kind, 11);
      const std::string_view text = made.text.View();
      SCOPED_TRACE(SizeText(size) + ", " + KindName(kind));
      ASSERT_EQ(text.size(), size);
      ASSERT_EQ(made.patterns.size(), std::size(PATTERN_LENGTHS));
      for (const TSweepPattern& p : made.patterns) {
        const std::string_view pattern = p.pattern.View();
        SCOPED_TRACE(pattern.size());
        switch (kind) {
          case TPatternKind::FirstAbsent:
            EXPECT_EQ(text.find(pattern[0]), std::string_view::npos);
            EXPECT_EQ(p.expected, 0);
            EXPECT_EQ(p.bytesExamined, static_cast<int64_t>(size));
            break;
          case TPatternKind::FromText: {
            const auto found = std::search(text.begin(), text.end(),
                                           std::boyer_moore_horspool_searcher(pattern.begin(), pattern.end()));
            ASSERT_NE(found, text.end());
            const auto at = static_cast<int64_t>(found - text.begin());
            EXPECT_EQ(p.expected, at + 1);
            EXPECT_EQ(p.bytesExamined, at + static_cast<int64_t>(pattern.size()));
            // A long pattern recurs nowhere else: it is found where it was
            // copied from, in the text's second half.
            if (pattern.size() >= 16) {
              EXPECT_GE(static_cast<std::size_t>(at), size / 2);
            }
            break;
          }
          case TPatternKind::AtEnd:
            EXPECT_TRUE(text.ends_with(pattern));
            // Its last byte occurs nowhere before the end, so neither can it.
            EXPECT_EQ(text.find(pattern.back()), size - 1);
            EXPECT_EQ(p.expected, static_cast<int32_t>(size - pattern.size() + 1));
            EXPECT_EQ(p.bytesExamined, static_cast<int64_t>(size));
            break;
        }
      }
    }
}

TEST(SweepTexts, PlantedPatternsAreMadeOfTheTextsOwnLettersSoPartialMatchesOccur) {
  const TSweepText made = MakeSweepText(4096, TPatternKind::AtEnd, 3);
  const std::string_view text = made.text.View();
  for (const TSweepPattern& p : made.patterns) {
    if (p.pattern.Length() < 2) continue;
    // The pattern's first byte recurs all along the text.
    const std::string_view pattern = p.pattern.View();
    EXPECT_LT(text.find(pattern[0]), text.size() / 4) << pattern;
  }
}

TEST(SweepTexts, TheSameSeedGivesTheSameTextAndAnotherSeedAnother) {
  EXPECT_EQ(MakeSweepText(1024, TPatternKind::FromText, 5).text.View(),
            MakeSweepText(1024, TPatternKind::FromText, 5).text.View());
  EXPECT_NE(MakeSweepText(1024, TPatternKind::FromText, 5).text.View(),
            MakeSweepText(1024, TPatternKind::FromText, 6).text.View());
}

}  // namespace
}  // namespace quarvel::sweep
