#include "platform/NearbyMappings.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <vector>

namespace quarvel::platform {
namespace {

TEST(FreeRangesAbove, TakesEveryFreeRangeUpToTheHighestMappingBelowTheStack) {
  // Program at 0x1000, mappings at 0x8000 and 0xa000, stack at 0xf000.
  // Rows: where the ranges start from, and the ranges expected.
  const std::vector<TMappedRange> maps = {
      {0x1000, 0x2000, false}, {0x8000, 0x9000, false}, {0xa000, 0xb000, false}, {0xf000, 0x10000, true}};
  struct Row {
    std::uintptr_t from;
    std::vector<TFreeRange> expected;
  };
  const Row rows[] = {
      {0x4000, {{0x4000, 0x8000}, {0x9000, 0xa000}}},  // in a free range
      {0x8800, {{0x9000, 0xa000}}},                    // inside a mapping
      {0x9000, {{0x9000, 0xa000}}},                    // at a mapping's end
      {0xb000, {}},                                    // the stack's room stays free
      {0xc000, {}},
  };
  for (const Row& row : rows) EXPECT_EQ(FreeRangesAbove(maps, row.from), row.expected) << row.from;

  const std::vector<TMappedRange> noStack = {{0x1000, 0x2000, false}, {0x8000, 0x9000, false}};
  EXPECT_TRUE(FreeRangesAbove(noStack, 0x4000).empty());
}

bool IsFree(std::uintptr_t address) {
  void* wanted = reinterpret_cast<void*>(address);
  void* got = ::mmap(wanted, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (got != MAP_FAILED) ::munmap(got, 4096);
  return got == wanted;
}

TEST(NearbyMappings, PutsANewMappingNearTheProgramsCodeAndGivesTheRangesBack) {
  if (!TNearbyMappings::CanReserve()) GTEST_SKIP() << "the address space is limited (ulimit -v)";
  void* mapped = nullptr;
  TFreeRange largest;
  {
    const TNearbyMappings nearby;
    for (const TFreeRange& range : nearby.Reserved())
      if (range.end - range.start > largest.end - largest.start) largest = range;
    mapped = ::mmap(nullptr, 1 << 20, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
  }
  EXPECT_LT(DistanceFromProgramCode(mapped), std::uintptr_t{1} << 30);
  ::munmap(mapped, 1 << 20);
  // The middle of the largest range, away from the heap's end and from
  // where the kernel puts the next mapping.
  ASSERT_GT(largest.end, largest.start);
  EXPECT_TRUE(IsFree((largest.start + (largest.end - largest.start) / 2) & ~std::uintptr_t{4095}));
}

}  // namespace
}  // namespace quarvel::platform
