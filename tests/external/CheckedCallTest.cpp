// The checking stub around every call of a loaded candidate: each register
// and control word the calling convention makes the callee keep is named
// when a candidate changes it, the caller's state is whole again after the
// failure, and the stub keeps the first answer and a digest of all of them.
#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cstdint>
#include <string>

#include "candidates/PosExRTLUnit.h"
#include "candidates/SharedString.h"
#include "external/CandidateLoader.h"
#include "external/CheckedCall.h"

namespace quarvel::external {
namespace {

const std::string BREAKERS = std::string(QUARVEL_TEST_CANDIDATES_DIR) + "/breaks_convention.so";

TPosExFunction Breaker(const std::string& symbol) { return LoadCandidate({BREAKERS, symbol}).function; }

uint16_t X87ControlWord() {
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

// The x87 tag word, 0xFFFF when the x87 stack holds no value.
uint16_t X87TagWord() {
  uint32_t environment[7];
  __asm__ volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment));
  return static_cast<uint16_t>(environment[2]);
}

bool DirectionFlagSet() {
  uint64_t flags = 0;
  __asm__ volatile("pushfq\n\tpopq %0" : "=r"(flags));
  return (flags & 0x400) != 0;
}

// What a call through the stub raised; empty when it raised nothing.
std::string Raised(TPosExFunction candidate) {
  CheckCallsOf(candidate);
  const SharedString pattern("b"), text("abc");
  try {
    CheckedCandidate()(pattern.Handle(), text.Handle(), 1);
  } catch (const TCallingConventionBroken& broken) {
    return broken.what();
  }
  return {};
}

TEST(CheckedCall, NamesWhatACallChangedAndPutsTheCallersStateBack) {
  struct Row {
    const char* symbol;
    const char* raised;
  };
  const Row rows[] = {
      {"PosEx_Changes_rbx", "changed rbx"},
      {"PosEx_Changes_rbp", "changed rbp"},
      {"PosEx_Changes_r12", "changed r12"},
      {"PosEx_Changes_r13", "changed r13"},
      {"PosEx_Changes_r14", "changed r14"},
      {"PosEx_Changes_r15", "changed r15"},
      {"PosEx_Changes_rsp", "changed rsp"},
      {"PosEx_Changes_rbx_and_rbp", "changed rbx, changed rbp"},
      {"PosEx_SetsTheDirectionFlag", "left the direction flag set"},
      {"PosEx_ChangesTheX87ControlWord", "left the x87 control word changed"},
      {"PosEx_ChangesTheSseControlWord", "left the SSE control word changed"},
      {"PosEx_LeavesAnX87Value", "left values on the x87 stack"},
      // A sticky status flag is no part of the control word.
      {"PosEx_RaisesAnSseFlag", ""},
      {"PosEx_KeepsEverything", ""},
  };
  for (const Row& row : rows) {
    const uint32_t sseBefore = _mm_getcsr() & 0xFFC0;
    const uint16_t x87Before = X87ControlWord();
    EXPECT_EQ(Raised(Breaker(row.symbol)), row.raised) << row.symbol;
    EXPECT_EQ(_mm_getcsr() & 0xFFC0, sseBefore) << row.symbol;
    EXPECT_EQ(X87ControlWord(), x87Before) << row.symbol;
    EXPECT_EQ(X87TagWord(), 0xFFFF) << row.symbol;
    EXPECT_FALSE(DirectionFlagSet()) << row.symbol;
  }
}

TEST(CheckedCall, KeepsTheBrokenCallsInputAndAnswer) {
  EXPECT_EQ(Raised(Breaker("PosEx_Changes_r13")), "changed r13");
  const std::optional<TBrokenCall>& broken = LastBrokenCall();
  ASSERT_TRUE(broken.has_value());
  EXPECT_EQ(broken->pattern, "b");
  EXPECT_EQ(broken->text, "abc");
  EXPECT_EQ(broken->offset, 1);
  EXPECT_EQ(broken->answer, 0);
  EXPECT_EQ(broken->changes, "changed r13");
}

// The last answer is the one given, for exactly the arguments it was given
// for, even when the candidate would answer otherwise if asked again.
TEST(CheckedCall, KeepsTheLastAnswerForItsArgumentsOnly) {
  CheckCallsOf(Breaker("PosEx_AnswersDifferentlyEachTime"));
  const SharedString pattern("x"), text("xyz"), other("xyz");
  const int32_t first = CheckedCandidate()(pattern.Handle(), text.Handle(), 2);
  EXPECT_EQ(LastCheckedAnswer(pattern.Handle(), text.Handle(), 2), first);
  EXPECT_EQ(LastCheckedAnswer(pattern.Handle(), text.Handle(), 1), std::nullopt);
  EXPECT_EQ(LastCheckedAnswer(pattern.Handle(), other.Handle(), 2), std::nullopt);
  EXPECT_NE(CheckedCandidate()(pattern.Handle(), text.Handle(), 2), first);
}

// The stub folds the answers as the program folds the reference's: equal
// answers in the same order give equal digests, and any other answer or
// order does not.
TEST(CheckedCall, FoldsTheAnswersAsTheReferenceFoldIs) {
  const SharedString text("abcabcabc");
  const char* patterns[] = {"a", "bc", "cab", "x", "abcabcabc", ""};
  CheckCallsOf(PosEx_RTLFixed);
  TAnswerFold fold;
  for (const char* bytes : patterns) {
    const SharedString pattern(bytes);
    for (int32_t offset = 0; offset <= 10; ++offset) {
      const int32_t answer = CheckedCandidate()(pattern.Handle(), text.Handle(), offset);
      EXPECT_EQ(answer, PosEx_RTLFixed(pattern.Handle(), text.Handle(), offset));
      fold.Add(answer);
    }
  }
  EXPECT_EQ(CheckedAnswers(), fold.Digest());
  EXPECT_EQ(CheckedAnswers().calls, 66u);

  TAnswerFold swapped, changed;
  for (const int32_t answer : {1, 0, 4}) swapped.Add(answer);
  for (const int32_t answer : {0, 1, 4}) changed.Add(answer);
  EXPECT_NE(swapped.Digest(), changed.Digest());
}

}  // namespace
}  // namespace quarvel::external
