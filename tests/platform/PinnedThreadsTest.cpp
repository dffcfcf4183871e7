/*
 * Exercises the pinning code against the real scheduler: the list of usable processors, work run
 * on one thread per listed processor, and a scoped pin of the calling thread. sched_getcpu is the
 * independent witness of where code ran. Work that may outlast its wait shares ownership of the
 * storage it writes to, because the waiting caller can leave first.
 */
#include "platform/PinnedThreads.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

namespace quarvel::platform {
namespace {

using namespace std::chrono_literals;

TEST(UsableProcessors, ListsTheProcessorsThisThreadMayRunOn) {
  const std::vector<uint32_t> usable = UsableProcessors();
  ASSERT_FALSE(usable.empty());
  EXPECT_TRUE(std::is_sorted(usable.begin(), usable.end()));
  EXPECT_LE(usable.size(), OnlineProcessorCount());
  const int current = sched_getcpu();
  EXPECT_NE(std::find(usable.begin(), usable.end(), static_cast<uint32_t>(current)), usable.end());
}

TEST(RunPinnedThreads, EveryProbeRunsOnTheProcessorItWasPinnedTo) {
  const std::vector<uint32_t> usable = UsableProcessors();
  // -1 is no processor number, so a slot whose work never ran fails the comparison below.
  auto seenOn = std::make_shared<std::vector<int>>(usable.size(), -1);
  RunPinnedThreads(usable, [seenOn](std::size_t index) { (*seenOn)[index] = sched_getcpu(); }, 1000ms);
  for (std::size_t i = 0; i < usable.size(); ++i) EXPECT_EQ((*seenOn)[i], static_cast<int>(usable[i])) << i;
}

TEST(ThreadPin, KeepsTheThreadOnOneProcessorAndGivesItsMaskBack) {
  // On a thread of its own, so the test program's main thread is untouched
  // even when a check fails.
  std::thread([] {
    const std::vector<uint32_t> before = UsableProcessors();
    {
      const TThreadPin pin;
      ASSERT_TRUE(pin.Pinned());
      EXPECT_NE(std::find(before.begin(), before.end(), pin.Processor()), before.end());
      EXPECT_EQ(UsableProcessors(), std::vector<uint32_t>{pin.Processor()});
      for (int i = 0; i < 100; ++i) {
        // Yielding invites the scheduler to move the thread, which the pin must prevent.
        std::this_thread::yield();
        EXPECT_EQ(sched_getcpu(), static_cast<int>(pin.Processor()));
      }
    }
    // The pin ended with the block above, so the full list must be back, not just the one
    // processor.
    EXPECT_EQ(UsableProcessors(), before);
  }).join();
}

TEST(RunPinnedThreads, NoProcessorsMeansNoThreadsAndNoWait) {
  bool ran = false;
  RunPinnedThreads({}, [&ran](std::size_t) { ran = true; }, 1000ms);
  EXPECT_FALSE(ran);
}

TEST(RunPinnedThreads, ALateThreadRaisesTheTimeOutAndStillWritesIntoLiveStorage) {
  // release holds the work back until the test sets it, so the 20 ms wait is certain to run out
  // first.
  struct Shared {
    std::atomic<bool> release{false};
    std::atomic<bool> written{false};
    uint32_t slot = 0;
  };
  auto shared = std::make_shared<Shared>();
  const std::vector<uint32_t> first{UsableProcessors().front()};
  try {
    RunPinnedThreads(
        first,
        [shared](std::size_t) {
          while (!shared->release) std::this_thread::sleep_for(1ms);
          shared->slot = 42;
          shared->written = true;
        },
        20ms);
    ADD_FAILURE() << "the wait did not time out";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ETIMEDOUT);
  }
  // The caller's reference goes; only the late thread keeps the storage.
  std::weak_ptr<Shared> watch = shared;
  // A plain pointer adds no reference, so the weak pointer tells whether the thread still holds
  // one. It stays valid until release is set, since the thread cannot finish before that.
  Shared* raw = shared.get();
  shared.reset();
  ASSERT_FALSE(watch.expired());
  raw->release = true;
  // Polls for about five seconds at least; the storage goes once the last copy of the work is
  // destroyed.
  for (int i = 0; i < 5000 && !watch.expired(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(watch.expired()) << "the late thread never ended";
}

TEST(RunPinnedThreads, AProcessorThatDoesNotExistRaisesTheSystemError) {
  const uint32_t beyond = static_cast<uint32_t>(sysconf(_SC_NPROCESSORS_CONF)) + 4096;
  EXPECT_THROW(RunPinnedThreads({beyond}, [](std::size_t) {}, 1000ms), std::system_error);
}

}  // namespace
}  // namespace quarvel::platform
