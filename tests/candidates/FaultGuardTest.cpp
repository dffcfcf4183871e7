/*
 * Provokes real faults, an unreadable page and an invalid instruction, and checks that CallGuarded
 * turns them into CandidateFault, passes results and ordinary exceptions through, nests, and
 * leaves unguarded faults fatal.
 */
#include "platform/FaultGuard.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/ProtectedPages.h"

namespace quarvel::platform {
namespace {

// An address inside a page that may not be read.
const volatile int* InaccessibleAddress() {
  // Static, so the page stays mapped and the returned address stays inaccessible after the
  // function returns.
  static ProtectedPages pages(1);
  pages.Protect(0, 1, PageAccess::None);
  return reinterpret_cast<const volatile int*>(pages.Base());
}

int ReadInaccessible() { return *InaccessibleAddress(); }

[[gnu::noinline]] int ExecuteInvalidInstruction() {
  __asm__ volatile("ud2");
  return 0;
}

TEST(FaultGuard, TurnsFaultsIntoExceptionsAndKeepsWorkingAfterwards) {
  // Repeating matters: a signal left blocked after the first recovery would end the process on the
  // next fault.
  for (int round = 0; round < 3; ++round) {
    try {
      CallGuarded(ReadInaccessible);
      ADD_FAILURE() << "no fault";
    } catch (const CandidateFault& fault) {
      EXPECT_EQ(fault.Signal(), SIGSEGV);
    }
  }
  EXPECT_THROW(CallGuarded(ExecuteInvalidInstruction), CandidateFault);
  EXPECT_EQ(CallGuarded([] { return 42; }), 42);
}

TEST(FaultGuard, InnerGuardCatchesAndOuterStaysInForce) {
  const int result = CallGuarded([] {
    try {
      CallGuarded(ReadInaccessible);
    } catch (const CandidateFault&) {
      return 1;
    }
    return 0;
  });
  EXPECT_EQ(result, 1);
  EXPECT_THROW(CallGuarded(ReadInaccessible), CandidateFault);
}

TEST(FaultGuard, PassesCppExceptionsThroughAndUnlinks) {
  EXPECT_THROW(CallGuarded([]() -> int { throw std::logic_error("plain"); }), std::logic_error);
  // A fault after the C++ exception shows that unwinding left the guard usable.
  EXPECT_THROW(CallGuarded(ReadInaccessible), CandidateFault);
}

TEST(FaultGuardDeathTest, FaultOutsideAGuardIsNotSwallowed) {
  // Without this call the death could merely show that no handler existed yet.
  CallGuarded([] { return 0; });  // handlers are installed from here on
  EXPECT_DEATH(ReadInaccessible(), "");
}

}  // namespace
}  // namespace quarvel::platform
