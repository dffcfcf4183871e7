/*
 * Checks the counted-string handles by reading the header and bytes behind them as well as the
 * wrapper's own view. Heap strings share one object until a holder writes, so the tests compare
 * handles and counts before and after copies, scopes and edits. Constant strings carry a fixed
 * count instead, which copying must leave unchanged.
 */
#include "candidates/SharedString.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "candidates/ConstantString.h"

namespace quarvel {
namespace {

// Four characters, two of them leading zeros, so a length found by searching for a terminator
// would be 0 instead of 4.
constexpr auto BYTE_LIST = MakeConstantString("\0\0\1\b");

TEST(SharedString, AssignmentSharesTheObjectAndTheLastHolderFreesIt) {
  SharedString first("abc");
  EXPECT_EQ(first.RefCount(), 1);
  {
    // The inner scope ends this second holder's life, which must bring the count from 2 back to 1
    // with the characters intact.
    SharedString second = first;
    EXPECT_EQ(second.Handle(), first.Handle());
    EXPECT_EQ(first.RefCount(), 2);
  }
  EXPECT_EQ(first.RefCount(), 1);
  EXPECT_EQ(first.Length(), 3);
  EXPECT_EQ(first.Handle()[3], '\0') << "terminator";
}

TEST(SharedString, HeapHeaderIsAlignedAndTheEmptyStringIsNull) {
  for (int length = 1; length < 40; ++length) {
    SharedString s(std::string(static_cast<std::size_t>(length), 'x'));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.Handle() - HEADER_SIZE) % 16, 0u);
  }
  EXPECT_EQ(SharedString("").Handle(), nullptr);
  EXPECT_EQ(SharedString().Length(), 0);
}

TEST(SharedString, ConcatenationAndPrependingBuildNewObjects) {
  SharedString base("bc");
  SharedString shared = base;
  SharedString joined = SharedString("a") + base;
  joined.Append("d").Prepend(">");
  EXPECT_EQ(joined.View(), ">abcd");
  EXPECT_EQ(base.View(), "bc");
  EXPECT_EQ(shared.Handle(), base.Handle());
  EXPECT_EQ((SharedString() + base).Handle(), base.Handle()) << "empty + s is s itself";
}

// The empty string is the null handle: growing it copies nothing from it.
TEST(SharedString, AppendingAndPrependingToTheEmptyString) {
  SharedString appended, prepended;
  appended.Append("ab");
  prepended.Prepend("cd");
  EXPECT_EQ(appended.View(), "ab");
  EXPECT_EQ(prepended.View(), "cd");
  EXPECT_EQ(appended.RefCount(), 1);
  EXPECT_EQ(appended.Handle()[2], '\0');
}

TEST(SharedString, LengthFieldIsWrittenInPlaceKeepingTheBytes) {
  SharedString s("zz");
  const char* handle = s.Handle();
  // Only the length changes: the handle stays the same and the old 'z' is still readable through
  // it, while a length of 5 for this two-character string is refused.
  s.WriteLengthField(0);
  EXPECT_EQ(s.Handle(), handle);
  EXPECT_EQ(LengthOf(s.Handle()), 0);
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(handle[0], 'z');
  EXPECT_THROW(s.WriteLengthField(5), std::out_of_range);
}

TEST(SharedString, WritingASharedStringCopiesItFirst) {
  SharedString a("abc");
  SharedString b = a;
  // Both names hold one object here, so b must get its own copy before the write or a would also
  // read "xbc".
  b.MutableChars()[0] = 'x';
  EXPECT_EQ(a.View(), "abc");
  EXPECT_EQ(b.View(), "xbc");
}

TEST(ConstantString, LiesInReadOnlyAlignedStorageWithCountMinusOne) {
  CountedString handle = BYTE_LIST.Handle();
  EXPECT_EQ(LengthOf(handle), 4);
  EXPECT_EQ(RefCountOf(handle), CONSTANT_REFCOUNT);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(handle - HEADER_SIZE) % 16, 0u);
  EXPECT_EQ(handle[2], 1);
  EXPECT_EQ(handle[4], 0);
  SharedString wrapped = SharedString::FromConstant(handle);
  SharedString copy = wrapped;
  EXPECT_EQ(copy.Handle(), handle);
  EXPECT_EQ(RefCountOf(handle), CONSTANT_REFCOUNT) << "constants are never counted";
  // The temporary lives until the full expression ends, so its handle is still valid during the
  // call; its heap count is what gets it refused.
  EXPECT_THROW(SharedString::FromConstant(SharedString("x").Handle()), std::invalid_argument);
}

}  // namespace
}  // namespace quarvel
