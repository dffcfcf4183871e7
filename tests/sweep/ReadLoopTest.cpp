// The read loop reads every byte it is given and nothing else, and its
// speed is plausible for the buffer it reads.
#include "sweep/ReadLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "candidates/SharedString.h"

namespace quarvel::sweep {
namespace {

TEST(ReadLoop, SeesANonzeroByteAtEveryPlaceOfEveryLength) {
  for (const TReadLoop& loop : RunnableReadLoops())
  for (std::size_t length = 1; length <= 300; ++length) {
    SharedString zeros = SharedString::OfLength(static_cast<int32_t>(length));
    ASSERT_EQ(loop.function(nullptr, zeros.Handle(), 1), 1) << loop.loads << ", " << length;
    for (std::size_t at = 0; at < length; ++at) {
      zeros.MutableChars()[at] = 'x';
      ASSERT_EQ(loop.function(nullptr, zeros.Handle(), 1), 0) << loop.loads << ", " << length << " at " << at;
      zeros.MutableChars()[at] = '\0';
    }
  }
}

// The fastest of several timings of `calls` reads of the string, in ns per call.
double FastestNsPerRead(const TReadLoop& loop, const SharedString& text, int calls) {
  double fastest = 1e300;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    int32_t sink = 0;
    for (int k = 0; k < calls; ++k) sink += loop.function(nullptr, text.Handle(), 1);
    const auto end = std::chrono::steady_clock::now();
    EXPECT_EQ(sink, 0);
    fastest = std::min(fastest, std::chrono::duration<double, std::nano>(end - start).count() / calls);
  }
  return fastest;
}

TEST(ReadLoop, TakesLongerForMoreBytesAndNoLessThanTheBytesAllow) {
  const TReadLoop loop = ChooseReadLoop();
  const SharedString small(std::string(std::size_t{16} << 10, 'a'));
  const SharedString large(std::string(std::size_t{1} << 20, 'a'));
  const double smallNs = FastestNsPerRead(loop, small, 200);
  const double largeNs = FastestNsPerRead(loop, large, 4);
  RecordProperty("small_gigabytes_per_second", std::to_string(small.Length() / smallNs));
  RecordProperty("large_gigabytes_per_second", std::to_string(large.Length() / largeNs));
  // 64 times the bytes cannot be read in less than 8 times the time, even
  // where the small buffer sits in a faster cache.
  EXPECT_GT(largeNs, 8 * smallNs);
  // No processor reads more than a kilobyte per nanosecond from one thread:
  // a faster figure means bytes were skipped.
  EXPECT_LT(small.Length() / smallNs, 1000.0);
  EXPECT_LT(large.Length() / largeNs, 1000.0);
}

}  // namespace
}  // namespace quarvel::sweep
