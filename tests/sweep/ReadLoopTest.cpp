// Every read loop reads every byte it is given and nothing else, and its
// speed is plausible for the buffer it reads.
#include "sweep/ReadLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "candidates/SharedString.h"

namespace quarvel::sweep {
namespace {

// Lengths past where the several streams start (two and four streams of
// 32-byte loads from 256 bytes, two of 64-byte loads from 512).
TEST(ReadLoop, SeesANonzeroByteAtEveryPlaceOfEveryLength) {
  for (const TReadLoop& loop : RunnableReadLoops())
  for (std::size_t length = 1; length <= 1300; length += length < 300 ? 1 : 7) {
    SharedString zeros = SharedString::OfLength(static_cast<int32_t>(length));
    ASSERT_EQ(loop.function(nullptr, zeros.Handle(), 1), 1) << loop.name << ", " << length;
    for (std::size_t at = 0; at < length; ++at) {
      zeros.MutableChars()[at] = 'x';
      ASSERT_EQ(loop.function(nullptr, zeros.Handle(), 1), 0) << loop.name << ", " << length << " at " << at;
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

// Load only makes a loop slower, so a figure above what one thread can
// read means bytes were skipped.
TEST(ReadLoop, NoLoopReadsFasterThanAThreadCan) {
  const SharedString large(std::string(std::size_t{1} << 20, 'a'));
  for (const TReadLoop& loop : RunnableReadLoops()) {
    const double ns = FastestNsPerRead(loop, large, 4);
    RecordProperty(loop.name, std::to_string(large.Length() / ns));
    EXPECT_LT(large.Length() / ns, 1000.0) << loop.name << ": no processor reads a kilobyte per nanosecond";
  }
}

}  // namespace
}  // namespace quarvel::sweep
