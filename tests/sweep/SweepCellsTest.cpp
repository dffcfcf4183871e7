// The three states as the calls they make: warm cycles one text's pairs,
// untrained draws from several texts in a long random order, cold rotates
// copies over more memory than it was asked to touch.
#include "sweep/SweepCells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string_view>

namespace quarvel::sweep {
namespace {

constexpr std::size_t SMALL_COLD_BYTES = std::size_t{1} << 20;

std::set<std::pair<CountedString, CountedString>> Pairs(const TSweepCell& cell) {
  std::set<std::pair<CountedString, CountedString>> pairs;
  for (const TSweepCall& call : cell.calls) pairs.emplace(call.SubStr, call.S);
  return pairs;
}

TEST(SweepCells, WarmCyclesEveryPatternOfOneText) {
  const TSweepCell cell = BuildCell(1024, TPatternKind::AtEnd, TTextState::Warm, 1, SMALL_COLD_BYTES);
  ASSERT_EQ(cell.texts.size(), 1u);
  EXPECT_EQ(cell.calls.size(), std::size(PATTERN_LENGTHS));
  for (const TSweepCall& call : cell.calls) EXPECT_EQ(call.S, cell.texts[0].text.Handle());
  EXPECT_EQ(cell.checks.size(), cell.calls.size());
  EXPECT_DOUBLE_EQ(cell.bytesPerCall, 1024);
}

TEST(SweepCells, UntrainedDrawsEveryPairOfSeveralTextsInALongRandomOrder) {
  const struct {
    std::size_t size;
    std::size_t texts;
  } cases[] = {{64, UNTRAINED_TEXTS}, {UNTRAINED_BYTES / 4, 4}, {UNTRAINED_BYTES * 4, 1}};
  for (const auto& c : cases) {
    const TSweepCell cell = BuildCell(c.size, TPatternKind::FirstAbsent, TTextState::Untrained, 2, SMALL_COLD_BYTES);
    SCOPED_TRACE(c.size);
    EXPECT_EQ(cell.texts.size(), c.texts);
    EXPECT_EQ(cell.calls.size(), UNTRAINED_CALLS);
    std::size_t pairs = 0;
    for (const TSweepText& text : cell.texts) pairs += text.patterns.size();
    EXPECT_EQ(Pairs(cell).size(), pairs);
    EXPECT_EQ(cell.checks.size(), pairs);
    // No short period a predictor could learn: the order is not the first
    // `pairs` calls over and over.
    std::size_t repeats = 0;
    for (std::size_t k = pairs; k < cell.calls.size(); ++k)
      repeats += cell.calls[k].S == cell.calls[k - pairs].S && cell.calls[k].SubStr == cell.calls[k - pairs].SubStr;
    EXPECT_LT(repeats, cell.calls.size() / 2);
  }
}

TEST(SweepCells, ColdVisitsEveryCopyOncePerCycleOverMoreMemoryThanAsked) {
  for (std::size_t size : {std::size_t{16}, std::size_t{4096}, std::size_t{256} << 10}) {
    const TSweepCell cell = BuildCell(size, TPatternKind::FirstAbsent, TTextState::Cold, 3, SMALL_COLD_BYTES);
    SCOPED_TRACE(size);
    ASSERT_TRUE(cell.copies);
    const std::size_t copies = cell.copies->Count();
    EXPECT_GE(cell.footprintBytes, SMALL_COLD_BYTES);
    EXPECT_EQ(cell.footprintBytes, copies * cell.copies->Stride());
    // Consecutive calls search different copies; within a cycle each copy once.
    std::set<CountedString> seen;
    for (std::size_t k = 0; k < copies; ++k) seen.insert(cell.calls[k].S);
    EXPECT_EQ(seen.size(), copies);
    // Each copy is a counted string of the text's bytes.
    const std::string_view text = cell.texts[0].text.View();
    for (std::size_t k : {std::size_t{0}, copies / 2, copies - 1}) {
      CountedString copy = cell.copies->Copy(k);
      EXPECT_EQ(LengthOf(copy), static_cast<int32_t>(size));
      EXPECT_EQ(RefCountOf(copy), CONSTANT_REFCOUNT);
      EXPECT_EQ(std::string_view(copy, size), text);
      EXPECT_EQ(copy[size], '\0');
      // The header on a 16-byte boundary, as every counted string has it.
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copy - HEADER_SIZE) % 16, 0u);
    }
  }
}

TEST(SweepCells, ColdCountsTheMemoryAnEarlyMatchLeavesUntouched) {
  // Patterns copied from the text are often found long before its end:
  // those searches touch less, so more copies are needed.
  const std::size_t size = std::size_t{64} << 10;
  const TSweepCell absent = BuildCell(size, TPatternKind::FirstAbsent, TTextState::Cold, 4, SMALL_COLD_BYTES);
  const TSweepCell fromText = BuildCell(size, TPatternKind::FromText, TTextState::Cold, 4, SMALL_COLD_BYTES);
  EXPECT_GT(fromText.copies->Count(), absent.copies->Count());
  EXPECT_LT(fromText.bytesPerCall, absent.bytesPerCall);
}

}  // namespace
}  // namespace quarvel::sweep
