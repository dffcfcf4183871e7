// The fuzz run against candidates planted with one fault each: every kind of
// generated input and every check on a call catches the candidate made for
// it, a failing case shrinks to the smallest case by hand, and correct
// candidates raise no alarm.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "candidates/CandidateTable.h"
#include "fuzz/FuzzReplay.h"
#include "fuzz/FuzzRun.h"

extern "C" {
// These candidates are declared with C linkage and defined outside this file. Their faults lie in
// registers and processor state, such as r13, the direction flag or the upper half of rdx, which a
// C++ function body cannot reliably set or see. They take the same three arguments as the C++
// candidates below, so one table can hold both.
int32_t FuzzBreakerOverwritesR13(quarvel::CountedString, quarvel::CountedString, int32_t);
int32_t FuzzBreakerSetsDirectionFlag(quarvel::CountedString, quarvel::CountedString, int32_t);
int32_t FuzzBreakerChangesSseRounding(quarvel::CountedString, quarvel::CountedString, int32_t);
int32_t FuzzBreakerChangesX87Precision(quarvel::CountedString, quarvel::CountedString, int32_t);
// On x86-64 System V the third integer argument arrives in rdx, and a 32-bit one defines only the
// lower half. Code that uses all 64 bits works until the upper half holds something else, which is
// what the OffsetUpperHalf check looks for.
int32_t FuzzBreakerIndexesWithWholeRdx(quarvel::CountedString, quarvel::CountedString, int32_t);
int32_t FuzzBreakerTakesWholeRdxAsOffset(quarvel::CountedString, quarvel::CountedString, int32_t);
int32_t FuzzBreakerLeavesAnX87Value(quarvel::CountedString, quarvel::CountedString, int32_t);
}

namespace quarvel::fuzz {
namespace {

// Entry 0 of the candidate table gives the expected answers. Most faulty candidates below also
// fall back to it, so each is wrong only under its own condition.
int32_t Reference(CountedString SubStr, CountedString S, int32_t Offset) {
  return CandidateEntry(0).function(SubStr, S, Offset);
}

// A plain search with the faults below as its parameters: the last start it
// tries (relative to the right one), how far it moves after a failed
// partial match, and how it compares bytes.
struct TNaive {
  // Added to the last 1-based start, m - n + 1. With -1 the final start is never tried; with 1 the
  // search tries one start more, whose last compared byte is S[m], the terminator.
  int lastStartShift = 0;
  // Moves by the number of bytes that matched instead of by 1, so a match that begins inside the
  // partly matched stretch is passed over.
  bool skipMatched = false;
  // Compares the low seven bits only, so 0x41 and 0xC1 count as equal.
  bool ignoreTopBit = false;
};

// With default parameters this is a correct search; each fault changes one field of `how`. The
// sanitizers are off here, so a stray read is left for the fuzz run's own checks to report.
__attribute__((no_sanitize("address", "undefined"))) int32_t NaiveSearch(CountedString SubStr, CountedString S,
                                                                           int32_t Offset, const TNaive& how) {
  // 64-bit lengths keep m - n + 1 and the steps of i from overflowing, even when Offset is next to
  // the largest int32_t. A pattern longer than the text makes the last start less than 1, and the
  // loop does not run.
  const int64_t n = LengthOf(SubStr), m = LengthOf(S);
  if (Offset < 1 || n <= 0 || m <= 0) return 0;
  const auto same = [&](char a, char b) { return how.ignoreTopBit ? ((a ^ b) & 0x7F) == 0 : a == b; };
  // i is a 1-based start, hence S[i - 1 + k] below. For m = 5 and n = 2 the last right start is 4,
  // which compares S[3] and S[4].
  for (int64_t i = Offset; i <= m - n + 1 + how.lastStartShift;) {
    int64_t k = 0;
    while (k < n && same(S[i - 1 + k], SubStr[k])) ++k;
    if (k == n) return static_cast<int32_t>(i);
    // When no byte matched, k is 0 and the step must still be 1, or the loop would never end.
    i += how.skipMatched && k > 0 ? k : 1;
  }
  return 0;
}

// Wrong only if the text has more than 4096 bytes and holds a match from Offset on; without a
// match, 0 is the right answer too.
int32_t GivesUpOnLongTexts(CountedString SubStr, CountedString S, int32_t Offset) {
  return LengthOf(S) > 4096 ? 0 : Reference(SubStr, S, Offset);
}

int32_t ComparesAsFarAsTheTextGoes(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t n = LengthOf(SubStr), m = LengthOf(S);
  // Pattern "abc" in text "ab" at Offset 1 gives 1, because only the two bytes of the text are
  // compared; the right answer is 0, as the pattern does not fit.
  if (Offset == 1 && n > m && m > 0 && std::memcmp(SubStr, S, static_cast<std::size_t>(m)) == 0) return 1;
  return Reference(SubStr, S, Offset);
}

int32_t StopsAtAZeroByte(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t found = Reference(SubStr, S, Offset);
  // The bytes searched for a zero run from the start of the text to the end of the match, found -
  // 1 + n of them. A zero after the match changes nothing, so a failing case needs one before or
  // inside it.
  if (found > 0 && std::memchr(S, 0, static_cast<std::size_t>(found - 1 + LengthOf(SubStr))) != nullptr) return 0;
  return found;
}

int32_t IgnoresTheTopBit(CountedString SubStr, CountedString S, int32_t Offset) {
  return NaiveSearch(SubStr, S, Offset, {.ignoreTopBit = true});
}

int32_t MissesTheLastStart(CountedString SubStr, CountedString S, int32_t Offset) {
  return NaiveSearch(SubStr, S, Offset, {.lastStartShift = -1});
}

// The shift applies to patterns of exactly three bytes, so shrinking cannot go below that length:
// the smallest failing case is a three-byte text equal to its pattern.
int32_t MissesTheLastStartOfThreeBytes(CountedString SubStr, CountedString S, int32_t Offset) {
  return NaiveSearch(SubStr, S, Offset, {.lastStartShift = LengthOf(SubStr) == 3 ? -1 : 0});
}

// For "aab" in "aaab", start 1 matches two bytes and fails on the third, so i goes from 1 to 3.
// The last start is 2, where the match lies, and the search returns 0.
int32_t SkipsOverPartialMatches(CountedString SubStr, CountedString S, int32_t Offset) {
  return NaiveSearch(SubStr, S, Offset, {.skipMatched = true});
}

// The extra start gives a wrong result only when the pattern's last byte equals the one at S[m]
// and the bytes before it match the end of the text.
int32_t CountsTheTerminator(CountedString SubStr, CountedString S, int32_t Offset) {
  return NaiveSearch(SubStr, S, Offset, {.lastStartShift = 1});
}

int32_t TreatsOffsetsBelowOneAsOne(CountedString SubStr, CountedString S, int32_t Offset) {
  return Reference(SubStr, S, Offset < 1 ? 1 : Offset);
}

int32_t ClampsOffsetsPastTheEnd(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t m = LengthOf(S);
  // "a" in "a" at Offset 2 is searched from 1 and found there, where 0 is right. The test m > 0
  // keeps an empty text from turning the Offset into 0.
  return Reference(SubStr, S, m > 0 && Offset > m ? m : Offset);
}

// Tests Offset - 1 + n against the length in 32 bits, which wraps for an
// Offset next to the largest value, and then reads at S + Offset - 1.
__attribute__((no_sanitize("address", "undefined"))) int32_t WrapsNearTheLargestOffset(CountedString SubStr,
                                                                                         CountedString S,
                                                                                         int32_t Offset) {
  const int32_t n = LengthOf(SubStr), m = LengthOf(S);
  if (Offset < 1 || n <= 0 || m <= 0) return 0;
  // The sum is made in unsigned arithmetic, where wrapping is defined. For Offset 2147483647 and n
  // = 2 it is 2147483648, which becomes -2147483648 as int32_t and passes the test below. With n =
  // 1 it is 2147483647, which is past the end of any shorter text, so the fault needs two pattern
  // bytes.
  const auto end = static_cast<int32_t>(static_cast<uint32_t>(Offset) - 1u + static_cast<uint32_t>(n));
  if (end > m) return 0;
  // The index is computed in 64 bits, so the read really lands almost 2 GiB past S. The volatile
  // variable keeps the compiler from dropping a load whose value is unused. The result returned is
  // still the reference's, so only the check on reads can catch this.
  volatile char first = S[static_cast<int64_t>(Offset) - 1];
  (void)first;
  return Reference(SubStr, S, Offset);
}

int32_t OnePointerFoundAtOffset(CountedString SubStr, CountedString S, int32_t Offset) {
  // A text fits in itself only at start 1, so this answer is right for Offset 1 and wrong for
  // every larger one.
  if (SubStr == S && S != nullptr && LengthOf(S) > 0 && Offset >= 1) return Offset;
  return Reference(SubStr, S, Offset);
}

int32_t EmptinessFromThePointer(CountedString SubStr, CountedString S, int32_t Offset) {
  // An empty pattern that is not null still has a byte at SubStr[0], its terminator. The answer
  // goes wrong only when the text begins with that same byte.
  if (SubStr != nullptr && S != nullptr && LengthOf(SubStr) == 0 && LengthOf(S) > 0 && Offset == 1)
    return SubStr[0] == S[0] ? 1 : 0;
  return Reference(SubStr, S, Offset);
}

__attribute__((no_sanitize("address", "undefined"))) int32_t ReadsTheLengthOfANullText(CountedString SubStr,
                                                                                         CountedString S,
                                                                                         int32_t Offset) {
  int32_t length;
  // The length lies in the four bytes before the characters. For a null S the address wraps to the
  // top of the address space, where the load faults; for other texts it yields the real length and
  // the reference decides.
  std::memcpy(&length, S - 4, sizeof length);
  return length < 0 ? 0 : Reference(SubStr, S, Offset);
}

__attribute__((no_sanitize("address", "undefined"))) int32_t ReadsInFrontOfThePatternHeader(CountedString SubStr,
                                                                                              CountedString S,
                                                                                              int32_t Offset) {
  if (SubStr != nullptr) {
    // The header takes the eight bytes before the characters, so index -9 is the first byte in
    // front of it.
    volatile char peek = SubStr[-9];
    (void)peek;
  }
  return Reference(SubStr, S, Offset);
}

__attribute__((no_sanitize("address", "undefined"))) int32_t ReadsTheBlockAfterTheTerminator(CountedString SubStr,
                                                                                               CountedString S,
                                                                                               int32_t Offset) {
  const int32_t m = LengthOf(S);
  if (m > 0) {
    // Setting the low four bits of the terminator's address gives the last byte of its 16-byte
    // block, and one more is the next block's first. A terminator at an address ending in 3 makes
    // the read fall on the next address ending in 0.
    const auto blockEnd = (reinterpret_cast<std::uintptr_t>(S) + static_cast<std::uintptr_t>(m)) | 15;
    volatile char peek = *reinterpret_cast<const char*>(blockEnd + 1);
    (void)peek;
  }
  return Reference(SubStr, S, Offset);
}

// Writes the byte that is already there: unseen by a comparison of the
// strings afterwards, seen by the read-only view.
__attribute__((no_sanitize("address", "undefined"))) int32_t RewritesTheTerminator(CountedString SubStr,
                                                                                     CountedString S,
                                                                                     int32_t Offset) {
  const int32_t m = LengthOf(S);
  if (m > 0) {
    // Through the volatile pointer both the load and the store below must happen; an ordinary
    // assignment of a byte to itself could be removed.
    volatile char* terminator = const_cast<char*>(S) + m;
    *terminator = *terminator;
  }
  return Reference(SubStr, S, Offset);
}

int32_t GivesUpOnTextsOf64KiB(CountedString SubStr, CountedString S, int32_t Offset) {
  return LengthOf(S) >= 65536 ? 0 : Reference(SubStr, S, Offset);
}

// Loads the 16-byte block after the terminator's when a text of two bytes
// or more ends right before a block: a read past its allowed blocks that
// depends on where the text ends, not on how long it is.
__attribute__((no_sanitize("address", "undefined"))) int32_t ReadsPastWhenTheTextEndsABlock(CountedString SubStr,
                                                                                              CountedString S,
                                                                                              int32_t Offset) {
  const int32_t m = LengthOf(S);
  // When S + m is a multiple of 16 the terminator opens a block, and S[m + 16] opens the following
  // one. Shortening the text by one byte breaks this unless its address moves along.
  if (m >= 2 && (reinterpret_cast<std::uintptr_t>(S) + static_cast<std::uintptr_t>(m)) % 16 == 0) {
    volatile char peek = S[m + 16];
    (void)peek;
  }
  return Reference(SubStr, S, Offset);
}

// The seed is fixed unless a test gives its own, so a test sees the same generated cases each time
// it runs.
TFuzzOutcome Fuzz(TPosExFunction candidate, uint64_t cases, uint64_t seed = 20261225) {
  TFuzzOptions options;
  options.seed = seed;
  options.limits.cases = cases;
  options.jobs = 2;
  return FuzzCandidate(candidate, Reference, options);
}

// The number of cases within which a planted fault must be found; a test fails if the run ends
// without a failure.
constexpr uint64_t ENOUGH_CASES = 400000;

struct TPlantedFault {
  const char* name;
  TPosExFunction candidate;
  // The check that must report the shrunk failure. A fault that returns right answers but reads,
  // writes or leaves state wrongly has to be caught by the check for that, not by a comparison of
  // results.
  TCheckKind caughtAs;
};

const TPlantedFault PLANTED_FAULTS[] = {
    // The kinds of input.
    {"gives up on texts over 4 KiB", GivesUpOnLongTexts, TCheckKind::WrongResult},
    {"compares a longer pattern as far as the text goes", ComparesAsFarAsTheTextGoes, TCheckKind::WrongResult},
    {"stops at a zero byte", StopsAtAZeroByte, TCheckKind::WrongResult},
    {"ignores the top bit of each byte", IgnoresTheTopBit, TCheckKind::WrongResult},
    {"misses a match at the last start", MissesTheLastStart, TCheckKind::WrongResult},
    {"skips over partial matches", SkipsOverPartialMatches, TCheckKind::WrongResult},
    {"counts the terminator as a character", CountsTheTerminator, TCheckKind::WrongResult},
    {"treats an Offset below 1 as 1", TreatsOffsetsBelowOneAsOne, TCheckKind::WrongResult},
    {"clamps an Offset past the end", ClampsOffsetsPastTheEnd, TCheckKind::WrongResult},
    {"wraps next to the largest Offset", WrapsNearTheLargestOffset, TCheckKind::ReadOutside},
    {"finds one pointer at Offset", OnePointerFoundAtOffset, TCheckKind::WrongResult},
    {"decides emptiness from the pointer", EmptinessFromThePointer, TCheckKind::WrongResult},
    {"reads the length of a null text", ReadsTheLengthOfANullText, TCheckKind::Fault},
    // The checks on a call.
    {"reads in front of the pattern's header", ReadsInFrontOfThePatternHeader, TCheckKind::ReadOutside},
    {"reads the block after the terminator's", ReadsTheBlockAfterTheTerminator, TCheckKind::ReadOutside},
    {"rewrites the terminator", RewritesTheTerminator, TCheckKind::Wrote},
    {"overwrites r13", FuzzBreakerOverwritesR13, TCheckKind::CallerState},
    {"sets the direction flag", FuzzBreakerSetsDirectionFlag, TCheckKind::CallerState},
    {"changes the SSE rounding", FuzzBreakerChangesSseRounding, TCheckKind::CallerState},
    {"changes the x87 precision", FuzzBreakerChangesX87Precision, TCheckKind::CallerState},
    {"indexes with the whole of rdx", FuzzBreakerIndexesWithWholeRdx, TCheckKind::OffsetUpperHalf},
    {"takes the whole of rdx as the Offset", FuzzBreakerTakesWholeRdxAsOffset, TCheckKind::OffsetUpperHalf},
    {"leaves a value on the x87 stack", FuzzBreakerLeavesAnX87Value, TCheckKind::CallerState},
};

TEST(FuzzRun, CatchesEveryPlantedFaultWithItsCheck) {
  for (const TPlantedFault& planted : PLANTED_FAULTS) {
    const TFuzzOutcome outcome = Fuzz(planted.candidate, ENOUGH_CASES);
    // ASSERT, not EXPECT: the lines below dereference the optional.
    ASSERT_TRUE(outcome.failure.has_value()) << planted.name;
    EXPECT_EQ(outcome.failure->failure.kind, planted.caughtAs)
        << planted.name << ": " << outcome.failure->failure.reason;
    EXPECT_LE(outcome.failure->fuzzCase.pattern.size(), 48u) << planted.name;
    // This fault needs a text of at least 4097 bytes, so its shrunk case cannot meet the bound on
    // text size that the others must.
    if (planted.candidate != GivesUpOnLongTexts) {
      EXPECT_LE(outcome.failure->fuzzCase.text.size(), 128u) << planted.name;
    }
  }
}

TEST(FuzzRun, NamesWhatACallDidWrong) {
  struct TRow {
    TPosExFunction candidate;
    // Only the start is compared, since the rest of a reason may depend on the case, such as the
    // position of a byte.
    const char* reasonStart;
  };
  const TRow rows[] = {
      {RewritesTheTerminator, "wrote to S at byte"},
      {ReadsInFrontOfThePatternHeader, "read 1 bytes in front of SubStr's header"},
      {ReadsTheBlockAfterTheTerminator, "read byte"},
      {FuzzBreakerOverwritesR13, "changed r13"},
      {FuzzBreakerSetsDirectionFlag, "changed the direction flag"},
      {FuzzBreakerChangesSseRounding, "changed the SSE control word"},
      {FuzzBreakerChangesX87Precision, "changed the x87 control word"},
      {FuzzBreakerLeavesAnX87Value, "changed the x87 stack (a value left on it)"},
      {FuzzBreakerTakesWholeRdxAsOffset,
       "returned 0 when the upper 32 bits of the offset register were set; Offset is a 32-bit argument"},
  };
  for (const TRow& row : rows) {
    const TFuzzOutcome outcome = Fuzz(row.candidate, ENOUGH_CASES);
    ASSERT_TRUE(outcome.failure.has_value()) << row.reasonStart;
    // rfind with position 0 can match only at the very start, so 0 means the reason begins with
    // the expected words and npos means it does not.
    EXPECT_EQ(outcome.failure->failure.reason.rfind(row.reasonStart, 0), 0u) << outcome.failure->failure.reason;
  }
}

TEST(FuzzRun, ShrinksToTheSmallestCase) {
  using namespace std::string_literals;
  struct TRow {
    const char* name;
    TPosExFunction candidate;
    std::string pattern, text;
    int32_t Offset;
  };
  // Each row is the least input that still triggers its fault, worked out by hand from the
  // candidate's code. The strings with a zero byte need the s suffix, which keeps their length of
  // 1; a plain literal would convert to an empty string.
  const TRow rows[] = {
      {"misses the last start of three bytes", MissesTheLastStartOfThreeBytes, "aaa", "aaa", 1},
      {"treats an Offset below 1 as 1", TreatsOffsetsBelowOneAsOne, "a", "a", 0},
      {"stops at a zero byte", StopsAtAZeroByte, "\0"s, "\0"s, 1},
      {"skips over partial matches", SkipsOverPartialMatches, "aab", "aaab", 1},
      {"clamps an Offset past the end", ClampsOffsetsPastTheEnd, "a", "a", 2},
      {"wraps next to the largest Offset", WrapsNearTheLargestOffset, "aa", "a", INT32_MAX},
      {"takes the whole of rdx as the Offset", FuzzBreakerTakesWholeRdxAsOffset, "a", "a", 1},
  };
  for (const TRow& row : rows) {
    const TFuzzOutcome outcome = Fuzz(row.candidate, ENOUGH_CASES);
    ASSERT_TRUE(outcome.failure.has_value()) << row.name;
    const TFuzzCase& found = outcome.failure->fuzzCase;
    EXPECT_EQ(found.pattern, row.pattern) << row.name;
    EXPECT_EQ(found.text, row.text) << row.name;
    EXPECT_EQ(found.Offset, row.Offset) << row.name;
    // Shrinking simplifies the placement too: none of these faults needs the text at a page's
    // edge, so it must end up Inside.
    EXPECT_EQ(found.textPlacement.edge, TEdge::Inside) << row.name;
  }
}

// Cases that need a long string, or a string ending at one place, shrink
// all the way: cut by halving from the end, the residue moved along.
TEST(FuzzRun, ShrinksLongAndPlacedCasesAllTheWay) {
  const TFuzzOutcome longText = Fuzz(GivesUpOnTextsOf64KiB, DEFAULT_FUZZ_CASES);
  ASSERT_TRUE(longText.failure.has_value());
  // The fault starts at exactly 65536 bytes, and a wrong result needs a match, so the pattern
  // keeps one byte.
  EXPECT_EQ(longText.failure->fuzzCase.text.size(), 65536u);
  EXPECT_EQ(longText.failure->fuzzCase.pattern.size(), 1u);

  const TFuzzOutcome placed = Fuzz(ReadsPastWhenTheTextEndsABlock, ENOUGH_CASES);
  ASSERT_TRUE(placed.failure.has_value());
  EXPECT_EQ(placed.failure->failure.kind, TCheckKind::ReadOutside);
  // The candidate asks for at least two bytes. Getting from a longer text to two while S + m stays
  // a multiple of 16 means changing the address residue with the length.
  EXPECT_EQ(placed.failure->fuzzCase.text.size(), 2u);
  // The stray read happens before the pattern is looked at, so an empty one fails as well as a
  // single byte.
  EXPECT_LE(placed.failure->fuzzCase.pattern.size(), 1u);
}

TEST(FuzzRun, KeepsThePlacementThatMakesTheCaseFail) {
  const TFuzzOutcome outcome = Fuzz(ReadsTheBlockAfterTheTerminator, ENOUGH_CASES);
  ASSERT_TRUE(outcome.failure.has_value());
  const TFuzzCase& found = outcome.failure->fuzzCase;
  EXPECT_EQ(found.text, "a");
  // Next to a guard page the block after the terminator's is unreadable. Moving the text Inside
  // would lose the failure, so shrinking has to keep one of these two edges.
  EXPECT_TRUE(found.textPlacement.edge == TEdge::BeforeGuard || found.textPlacement.edge == TEdge::TightBeforeGuard);
  // The one-byte text's terminator lies in the page's last block.
  const TFuzzOutcome replayed = ReplayCases(ReadsTheBlockAfterTheTerminator, Reference, {{found, 7}});
  ASSERT_TRUE(replayed.failure.has_value());
  EXPECT_EQ(replayed.failure->failure.kind, TCheckKind::ReadOutside);
  // The replay reports the number given with the case, 7, not its position in the list.
  EXPECT_EQ(replayed.failure->caseNumber, 7u);
}

TEST(FuzzRun, ReportsTheSameFirstFailureForAnyNumberOfJobs) {
  TFuzzOptions options;
  options.seed = 99;
  options.limits.cases = ENOUGH_CASES;
  std::optional<TFuzzFailure> first;
  for (unsigned jobs : {1u, 3u, 8u}) {
    options.jobs = jobs;
    const TFuzzOutcome outcome = FuzzCandidate(SkipsOverPartialMatches, Reference, options);
    ASSERT_TRUE(outcome.failure.has_value()) << jobs;
    // The run with one worker sets the answer; the runs with 3 and 8 must give the same case
    // number and the same shrunk case, whichever worker meets a failure first.
    if (!first) first = outcome.failure;
    EXPECT_EQ(outcome.failure->caseNumber, first->caseNumber) << jobs;
    EXPECT_EQ(outcome.failure->fuzzCase, first->fuzzCase) << jobs;
  }
}

TEST(FuzzRun, RaisesNoAlarmOnTheBuiltInEntries) {
  for (const TCandidateEntry& entry : CandidateEntries()) {
    const TFuzzOutcome outcome = Fuzz(entry.function, 20000, 7);
    // The message is evaluated only when the expectation fails, so the empty optional is not
    // dereferenced on a passing run.
    EXPECT_FALSE(outcome.failure.has_value()) << entry.name << ": " << outcome.failure->failure.reason;
    EXPECT_EQ(outcome.cases, 20000u) << entry.name;
  }
}

TEST(FuzzRun, ChecksTheCasesAskedFor) {
  EXPECT_EQ(Fuzz(Reference, 1).cases, 1u);
  // Three whole chunks and five cases more: the count must be exact, not rounded to whole chunks.
  // The line above covers a run smaller than a chunk.
  EXPECT_EQ(Fuzz(Reference, CASES_PER_CHUNK * 3 + 5).cases, CASES_PER_CHUNK * 3 + 5);
}

}  // namespace
}  // namespace quarvel::fuzz
