#include <gtest/gtest.h>

#include <alloca.h>

#include <set>

#include "platform/StackPlacement.h"

namespace quarvel::platform {
namespace {

// The offset work sees when called from a stack depth bytes deeper.
[[gnu::noinline]] std::size_t OffsetSeenFrom(std::size_t depth) {
  volatile char* room = static_cast<volatile char*>(alloca(depth + 16));
  room[0] = 0;
  std::size_t seen = 0;
  CallAtFixedStackOffset([&] { seen = StackOffsetHere(); });
  return seen;
}

TEST(StackPlacementTest, WorkSeesOneOffsetWhateverTheCallersDepth) {
  // Depths a page apart and not: the callers' own offsets differ, the work's do not.
  std::set<std::size_t> seen;
  for (std::size_t depth : {0u, 16u, 48u, 1000u, 2048u, 4080u, 4096u, 5000u, 12345u}) seen.insert(OffsetSeenFrom(depth));
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace quarvel::platform
