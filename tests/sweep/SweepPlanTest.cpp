// The sweep's sizes and their names.
#include "sweep/SweepPlan.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quarvel::sweep {
namespace {

// From 2^4 to 2^24 in factors of 4 makes eleven sizes.
TEST(SweepPlan, SizesRunFromSixteenBytesToSixteenMebibytesInStepsOfFour) {
  const std::vector<std::size_t> sizes = SweepSizes();
  ASSERT_EQ(sizes.front(), 16u);
  ASSERT_EQ(sizes.back(), std::size_t{16} << 20);
  for (std::size_t k = 1; k < sizes.size(); ++k) EXPECT_EQ(sizes[k], sizes[k - 1] * 4) << k;
  // Bounds need not be sizes themselves: 256 lies below 1000 and 262144 above 70000, so neither
  // appears.
  EXPECT_EQ(SweepSizes(1000, 70000), (std::vector<std::size_t>{1024, 4096, 16384, 65536}));
  // 16 is too small and 64 too large, and an empty plan is refused.
  EXPECT_THROW(SweepSizes(17, 63), std::invalid_argument);
}

// 65536 is 64 whole KiB but no whole number of MiB, so it stays in KiB.
TEST(SweepPlan, NamesSizesInTheLargestWholeUnit) {
  EXPECT_EQ(SizeText(16), "16 B");
  EXPECT_EQ(SizeText(65536), "64 KiB");
  EXPECT_EQ(SizeText(16u << 20), "16 MiB");
}

}  // namespace
}  // namespace quarvel::sweep
