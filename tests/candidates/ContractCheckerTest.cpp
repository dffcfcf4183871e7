// The checker catches deliberately wrong candidates of each kind.
#include "support/ContractChecker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace quarvel::testing {
namespace {

int32_t Model(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t n = LengthOf(SubStr), m = LengthOf(S);
  return ModelPosEx({SubStr, static_cast<std::size_t>(n > 0 ? n : 0)},
                    {S, static_cast<std::size_t>(m > 0 ? m : 0)}, Offset);
}

}  // namespace
}  // namespace quarvel::testing

// The model with the candidate signature, for the hand-written breakers of
// the calling convention (CallingConventionBreakers.S), which end in it.
extern "C" int32_t ContractModelCandidate(quarvel::CountedString SubStr, quarvel::CountedString S,
                                          int32_t Offset) {
  return quarvel::testing::Model(SubStr, S, Offset);
}
extern "C" int32_t OverwritesRbx(quarvel::CountedString SubStr, quarvel::CountedString S, int32_t Offset);
extern "C" int32_t IndexesWithTheWholeOffsetRegister(quarvel::CountedString SubStr, quarvel::CountedString S,
                                                     int32_t Offset);
extern "C" int32_t WritesAboveItsReturnAddress(quarvel::CountedString SubStr, quarvel::CountedString S,
                                               int32_t Offset);

namespace quarvel::testing {
namespace {

// Lets the last candidate reach one byte past the end: the terminator counts.
int32_t OffByOneAtTheEnd(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t n = LengthOf(SubStr), m = LengthOf(S);
  if (Offset < 1 || n <= 0 || m <= 0) return 0;
  for (int32_t i = Offset; i <= m - n + 2; ++i)
    if (std::memcmp(S + i - 1, SubStr, static_cast<std::size_t>(n)) == 0) return i;
  return 0;
}

// Peeks at the 4 bytes in front of the pattern's header. Like every
// candidate it is not instrumented, so the checker, not a sanitizer, finds it.
__attribute__((no_sanitize("address", "undefined"))) int32_t ReadsBeforeThePattern(CountedString SubStr, CountedString S, int32_t Offset) {
  if (SubStr != nullptr) {
    volatile char peek = SubStr[-12];
    (void)peek;
  }
  return Model(SubStr, S, Offset);
}

// Peeks at the first byte of the 16-byte block after the one that holds the
// last character of S: a page beyond the text whenever it ends a page.
__attribute__((no_sanitize("address", "undefined"))) int32_t ReadsTheBlockAfterTheText(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t m = LengthOf(S);
  if (m > 0) {
    const std::uintptr_t lastBlockEnd = (reinterpret_cast<std::uintptr_t>(S) + static_cast<std::uintptr_t>(m) - 1) | 15;
    volatile char peek = *reinterpret_cast<const char*>(lastBlockEnd + 1);
    (void)peek;
  }
  return Model(SubStr, S, Offset);
}

// Peeks at the first character of S, or of both strings, before deciding.
__attribute__((no_sanitize("address", "undefined"))) int32_t PeeksAtTheTextFirst(CountedString SubStr, CountedString S, int32_t Offset) {
  if (S != nullptr) {
    volatile char peek = S[0];
    (void)peek;
  }
  return Model(SubStr, S, Offset);
}

__attribute__((no_sanitize("address", "undefined"))) int32_t PeeksAtThePatternFirst(CountedString SubStr, CountedString S, int32_t Offset) {
  if (SubStr != nullptr) {
    volatile char peek = SubStr[0];
    (void)peek;
  }
  return Model(SubStr, S, Offset);
}

// Treats the strings as zero-terminated.
int32_t StopsAtAZeroByte(CountedString SubStr, CountedString S, int32_t Offset) {
  if (Offset < 1 || SubStr == nullptr || S == nullptr || LengthOf(SubStr) == 0) return 0;
  if (static_cast<std::size_t>(Offset) - 1 > std::strlen(S)) return 0;
  const char* found = std::strstr(S + Offset - 1, SubStr);
  return found ? static_cast<int32_t>(found - S) + 1 : 0;
}

// Decides emptiness from the pointer alone.
int32_t IgnoresTheLengthField(CountedString SubStr, CountedString S, int32_t Offset) {
  if (SubStr != nullptr && S != nullptr && LengthOf(SubStr) == 0 && Offset == 1) return SubStr[0] == S[0];
  return Model(SubStr, S, Offset);
}

struct BrokenCandidate {
  const char* name;
  TPosExFunction function;
  Failures (*catchingCheck)(TPosExFunction, const CheckOptions&);
};

const BrokenCandidate BROKEN[] = {
    {"off by one at the end", OffByOneAtTheEnd, CheckEdgeCases},
    {"reads before the pattern", ReadsBeforeThePattern, CheckPageLayouts},
    {"stops at a zero byte", StopsAtAZeroByte, CheckExhaustiveShortStrings},
    {"ignores the length field", IgnoresTheLengthField, CheckZeroLengthFields},
    {"reads the block after the text", ReadsTheBlockAfterTheText, CheckAddressResidues},
    {"overwrites rbx", OverwritesRbx, CheckEdgeCases},
    {"indexes with the whole Offset register", IndexesWithTheWholeOffsetRegister, CheckEdgeCases},
    {"writes above its return address", WritesAboveItsReturnAddress, CheckEdgeCases},
};

TEST(ContractChecker, CatchesEachKindOfWrongCandidate) {
  for (const BrokenCandidate& broken : BROKEN) {
    EXPECT_FALSE(broken.catchingCheck(broken.function, {}).empty()) << broken.name;
    EXPECT_FALSE(CheckContract(broken.function).empty()) << broken.name;
  }
}

TEST(ContractChecker, RefusalAndExitChecksCatchTheirKindAndPassTheModel) {
  EXPECT_FALSE(CheckRefusesBeforeReading(PeeksAtTheTextFirst, TFitTest::AfterLoading).empty());
  EXPECT_TRUE(CheckRefusals(PeeksAtThePatternFirst, ContractRefusals(), TUnreadable::Text).empty());
  EXPECT_FALSE(CheckRefusals(PeeksAtThePatternFirst, ContractRefusals(), TUnreadable::BothStrings).empty());
  EXPECT_FALSE(CheckCallerStateOnEveryExit(OverwritesRbx).empty());
  EXPECT_EQ(CheckRefusesBeforeReading(Model, TFitTest::BeforeReading), Failures{});
  EXPECT_EQ(CheckCallerStateOnEveryExit(Model), Failures{});
}

TEST(ContractChecker, ReportsAFaultAsAFailureNamingTheInput) {
  const Failures failures = CheckPageLayouts(ReadsBeforeThePattern);
  ASSERT_FALSE(failures.empty());
  EXPECT_NE(failures[0].find("raised"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("PosEx(\""), std::string::npos) << failures[0];
}

TEST(ContractChecker, PassesTheModelItself) { EXPECT_EQ(CheckContract(Model, {.mayReadTerminator = false}), Failures{}); }

}  // namespace
}  // namespace quarvel::testing
