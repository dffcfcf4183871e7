// The caches as the kernel's files describe them, and the facts of this
// machine that benchmark-tracking tools expect.
#include <gtest/gtest.h>

#include "platform/MachineFacts.h"

namespace quarvel::platform {
namespace {

TEST(MachineFacts, ReadsACacheFromTheKernelsFiles) {
  const struct {
    const char *type, *level, *size, *shared;
    // Without a value the texts must be refused, and sharedBy is then not looked at.
    std::optional<uint64_t> bytes;
    int sharedBy;
    const char* why;
  } cases[] = {
      {"Data\n", "1\n", "48K\n", "0\n", 48 * 1024, 1, "a private level 1 cache"},
      {"Unified\n", "3\n", "32M\n", "0-14\n", 32ull << 20, 15, "a level 3 cache shared by fifteen processors"},
      {"Unified", "2", "512", "0,8", 512, 2, "a size without a unit is in bytes"},
      {"Data", "1", "48G", "0", std::nullopt, 0, "an unknown unit"},
      {"Data", "x", "48K", "0", std::nullopt, 0, "a level that is no number"},
      {"", "1", "48K", "0", std::nullopt, 0, "no type"},
      {"Data", "1", "48K", "", std::nullopt, 0, "no processor shares it"},
  };
  for (const auto& c : cases) {
    // The list counts processors, not its span: "0,8" gives 2 and "0-14" gives 15. Units are
    // powers of 1024, so 48K is 49152 bytes.
    const std::optional<TCacheLevel> cache = ParseCacheLevel(c.type, c.level, c.size, c.shared);
    // Both or neither must hold a value, so past the next line *c.bytes is there to read; a
    // mismatch ends the whole test, not just this row.
    ASSERT_EQ(cache.has_value(), c.bytes.has_value()) << c.why;
    if (!cache) continue;
    EXPECT_EQ(cache->sizeBytes, *c.bytes) << c.why;
    EXPECT_EQ(cache->sharedBy, c.sharedBy) << c.why;
  }
}

TEST(MachineFacts, NamesTheHostAndItsLoad) {
  EXPECT_FALSE(HostName().empty());
  const auto loads = LoadAverages();
  ASSERT_TRUE(loads.has_value());
  // An idle machine's load may be exactly zero.
  for (double load : *loads) EXPECT_GE(load, 0.0);
}

}  // namespace
}  // namespace quarvel::platform
