// Faults that show only in one class of lengths, each planted in a candidate
// that is right everywhere else: a default run finds every one on each of
// three seeds, so no length class of the schedule goes unchecked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "candidates/CandidateTable.h"
#include "fuzz/CaseGenerator.h"
#include "fuzz/FuzzRun.h"

namespace quarvel::fuzz {
namespace {

int32_t RightAnswer(CountedString SubStr, CountedString S, int32_t Offset) {
  return CandidateEntry(0).function(SubStr, S, Offset);
}

// The class a planted fault lives in; set before each run, read by the
// workers.
std::size_t plantedClass = 0;

std::size_t PatternClassOf(std::size_t length) {
  for (std::size_t i = 0; i < PATTERN_CLASS_COUNT; ++i)
    if (length <= PatternClasses()[i].high) return i;
  return PATTERN_CLASS_COUNT - 1;
}

// A tail loop that gives up early: a match in the last 16 starts is missed,
// but only in texts of the planted class.
int32_t MissesTheTailInTheTextClass(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t found = RightAnswer(SubStr, S, Offset);
  const int64_t starts = int64_t{LengthOf(S)} - LengthOf(SubStr) + 1;
  if (found > 0 && found > starts - 16 && TextClassOf(static_cast<std::size_t>(LengthOf(S))) == plantedClass) return 0;
  return found;
}

int32_t MissesMatchesOfThePatternClass(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t found = RightAnswer(SubStr, S, Offset);
  return found > 0 && PatternClassOf(static_cast<std::size_t>(LengthOf(SubStr))) == plantedClass ? 0 : found;
}

// A two-stream loop for texts of 256 Ki starts or more that never looks at
// the second half's matches.
int32_t MissesTheSecondStream(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t found = RightAnswer(SubStr, S, Offset);
  const int64_t starts = int64_t{LengthOf(S)} - LengthOf(SubStr) + 1;
  return starts >= 256 * 1024 && found > starts / 2 ? 0 : found;
}

// Compares no more than the first 511 bytes of a pattern.
int32_t ComparesAtMost511Bytes(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t n = LengthOf(SubStr), m = LengthOf(S);
  if (n < 512 || Offset < 1) return RightAnswer(SubStr, S, Offset);
  for (int64_t i = Offset; i <= int64_t{m} - n + 1; ++i)
    if (std::memcmp(S + i - 1, SubStr, 511) == 0) return static_cast<int32_t>(i);
  return 0;
}

// A loop for patterns of up to 16 bytes that counts the starts it went
// through in 16 bits: a match more than 64 Ki starts past Offset is
// reported 64 Ki starts early. Only a long text whose one match lies deep
// shows it; a repeated block matches early.
int32_t CountsStartsIn16Bits(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t found = RightAnswer(SubStr, S, Offset);
  return found > 0 && LengthOf(SubStr) <= 16 && found - Offset >= 65536 ? found - 65536 : found;
}

// Verifies a match at the first byte's hits by the bytes in between: a
// near-miss of the first or the last byte is taken for a match.
int32_t VerifiesAllButTheLastByte(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t n = LengthOf(SubStr), m = LengthOf(S);
  if (n < 2 || Offset < 1) return RightAnswer(SubStr, S, Offset);
  for (int64_t i = Offset; i <= int64_t{m} - n + 1; ++i)
    if (std::memcmp(S + i - 1, SubStr, static_cast<std::size_t>(n - 1)) == 0) return static_cast<int32_t>(i);
  return 0;
}

int32_t VerifiesAllButTheFirstByte(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t n = LengthOf(SubStr), m = LengthOf(S);
  if (n < 2 || Offset < 1) return RightAnswer(SubStr, S, Offset);
  for (int64_t i = Offset; i <= int64_t{m} - n + 1; ++i)
    if (std::memcmp(S + i, SubStr + 1, static_cast<std::size_t>(n - 1)) == 0) return static_cast<int32_t>(i);
  return 0;
}

// Compares a pattern two bytes at a time and its odd byte alone, but
// steps past the pair's second byte: a near-miss in an odd position inside
// the pattern is taken for a match.
int32_t SkipsEveryOtherByte(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t n = LengthOf(SubStr), m = LengthOf(S);
  if (n < 3 || Offset < 1) return RightAnswer(SubStr, S, Offset);
  for (int64_t i = Offset; i <= int64_t{m} - n + 1; ++i) {
    bool same = S[i - 1 + n - 1] == SubStr[n - 1];
    for (int32_t k = 0; same && k < n; k += 2) same = S[i - 1 + k] == SubStr[k];
    if (same) return static_cast<int32_t>(i);
  }
  return 0;
}

TFuzzOutcome DefaultRun(TPosExFunction candidate, uint64_t seed) {
  TFuzzOptions options;
  options.seed = seed;
  options.limits.cases = DEFAULT_FUZZ_CASES;
  options.jobs = 2;
  return FuzzCandidate(candidate, RightAnswer, options);
}

constexpr uint64_t SEEDS[] = {1, 2, 3};

void ExpectFoundOnEverySeed(TPosExFunction candidate, const std::string& name) {
  for (const uint64_t seed : SEEDS) {
    const TFuzzOutcome outcome = DefaultRun(candidate, seed);
    ASSERT_TRUE(outcome.failure.has_value()) << name << ", seed " << seed;
    EXPECT_EQ(outcome.failure->failure.kind, TCheckKind::WrongResult) << name << ", seed " << seed;
  }
}

TEST(LengthClassFaults, AreFoundInEveryTextClass) {
  // Class 0, the empty text, has no start to miss.
  for (std::size_t c = 1; c < TEXT_CLASS_COUNT; ++c) {
    plantedClass = c;
    ExpectFoundOnEverySeed(MissesTheTailInTheTextClass, "misses the tail of texts of " + ClassName(TextClasses()[c]));
  }
}

TEST(LengthClassFaults, AreFoundInEveryPatternClass) {
  for (std::size_t c = 0; c < PATTERN_CLASS_COUNT; ++c) {
    plantedClass = c;
    ExpectFoundOnEverySeed(MissesMatchesOfThePatternClass,
                           "misses matches of patterns of " + ClassName(PatternClasses()[c]));
  }
}

TEST(LengthClassFaults, AreFoundDeepInLongTexts) {
  const struct {
    const char* name;
    TPosExFunction candidate;
  } rows[] = {
      {"misses the second stream from 256 Ki starts on", MissesTheSecondStream},
      {"compares at most 511 bytes of a pattern", ComparesAtMost511Bytes},
      {"counts the starts in 16 bits", CountsStartsIn16Bits},
  };
  for (const auto& row : rows) ExpectFoundOnEverySeed(row.candidate, row.name);
}

TEST(LengthClassFaults, NearMissesOfEveryByteAreFound) {
  const struct {
    const char* name;
    TPosExFunction candidate;
  } rows[] = {
      {"verifies all but the last byte", VerifiesAllButTheLastByte},
      {"verifies all but the first byte", VerifiesAllButTheFirstByte},
      {"skips every other byte inside the pattern", SkipsEveryOtherByte},
  };
  for (const auto& row : rows) ExpectFoundOnEverySeed(row.candidate, row.name);
}

TEST(LengthClassFaults, TheDefaultRunReachesEveryClassOften) {
  const TCaseGenerator generator(7);
  TClassCounts counts{};
  uint64_t longPatterns = 0;
  TFuzzCase c;
  for (uint64_t i = 0; i < DEFAULT_FUZZ_CASES; ++i) {
    const TCaseLabel label = generator.Generate(i, c);
    ++counts[label.textClass];
    if (CaseKindName(label.kind) == std::string_view("planted") && c.pattern.size() > 1024) ++longPatterns;
  }
  for (std::size_t k = 0; k < TEXT_CLASS_COUNT; ++k)
    EXPECT_GE(counts[k], 8u) << "texts of " << ClassName(TextClasses()[k]);
  EXPECT_GE(longPatterns, 100u);
}

}  // namespace
}  // namespace quarvel::fuzz
