// Work run in a child process: its reports arrive in order, and every way a
// child can end badly is told apart, with the caller unharmed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "external/ChildProcess.h"

namespace quarvel::external {
namespace {

using namespace std::chrono_literals;
using TKind = TChildEnd::TKind;

struct TRun {
  TChildEnd end;
  std::vector<uint32_t> numbers;  // the payloads of the TestStarted reports
};

TRun RunWork(const std::function<void(TReportChannel&)>& work, std::chrono::milliseconds timeout = 20s) {
  TRun run;
  run.end = RunInChild(work, timeout, [&](const TMessage& message) {
    TPayloadReader reader(message.payload);
    run.numbers.push_back(reader.U32());
    reader.End();
  });
  return run;
}

void Report(TReportChannel& channel, uint32_t number) {
  channel.Send(TMessageType::TestStarted, TPayloadWriter().U32(number).Payload());
}

TEST(ChildProcess, DeliversTheReportsOfWorkThatFinishes) {
  const TRun run = RunWork([](TReportChannel& channel) {
    for (uint32_t test = 1; test <= 20; ++test) Report(channel, test);
  });
  EXPECT_EQ(run.end.kind, TKind::Finished) << DescribeEnd(run.end);
  ASSERT_EQ(run.numbers.size(), 20u);
  EXPECT_EQ(run.numbers.back(), 20u);
}

TEST(ChildProcess, TellsEveryBadEndApart) {
  struct Row {
    const char* what;
    std::function<void(TReportChannel&)> work;
    TKind kind;
    std::string description;
  };
  const Row rows[] = {
      // The default action, as a sanitizer's handler would turn the fault into an abort.
      {"a segmentation fault",
       [](TReportChannel&) {
         ::signal(SIGSEGV, SIG_DFL);
         ::raise(SIGSEGV);
       },
       TKind::Signalled, "killed by signal 11"},
      {"an abort", [](TReportChannel&) { std::abort(); }, TKind::Signalled, "killed by signal 6"},
      {"exit(0) before finishing", [](TReportChannel&) { std::exit(0); }, TKind::Exited, "exited with code 0"},
      {"exit(3)", [](TReportChannel&) { ::_exit(3); }, TKind::Exited, "exited with code 3"},
      {"an exception", [](TReportChannel&) { throw std::runtime_error("bad input"); }, TKind::Failed,
       "raised \"bad input\""},
      {"bytes that are not a report",
       [](TReportChannel& channel) {
         channel.Send(static_cast<TMessageType>(99), "garbage");
         for (;;) ::pause();
       },
       TKind::BrokeProtocol, "the candidate's process wrote something that is not a report"},
  };
  for (const Row& row : rows) {
    const TRun run = RunWork(row.work);
    EXPECT_EQ(run.end.kind, row.kind) << row.what;
    EXPECT_EQ(DescribeEnd(run.end), row.description) << row.what;
  }
}

// The time-out leaves room for the report on a crowded machine, where the
// child may wait a second for a processor before it reports.
TEST(ChildProcess, EndsWorkThatRunsPastItsTimeAndKeepsWhatItReported) {
  const auto started = std::chrono::steady_clock::now();
  const TRun run = RunWork(
      [](TReportChannel& channel) {
        Report(channel, 7);
        for (;;) ::pause();
      },
      3s);
  EXPECT_EQ(run.end.kind, TKind::TimedOut);
  EXPECT_EQ(DescribeEnd(run.end), "timed out");
  EXPECT_EQ(run.numbers, std::vector<uint32_t>{7});
  EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
}

TEST(ChildProcess, EndsAChildThatClosedItsChannelButLivesOn) {
  const TRun run = RunWork(
      [](TReportChannel&) {
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        for (;;) ::pause();
      },
      300ms);
  EXPECT_EQ(run.end.kind, TKind::TimedOut);
}

TEST(ChildProcess, ARejectedReportEndsTheChild) {
  const TChildEnd end = RunInChild(
      [](TReportChannel& channel) {
        Report(channel, 1);
        for (;;) ::pause();
      },
      20s, [](const TMessage&) { throw TProtocolError("a report out of order"); });
  EXPECT_EQ(end.kind, TKind::BrokeProtocol);
  EXPECT_EQ(DescribeEnd(end), "a report out of order");
}

// Forks a grandchild that starts a session of its own and waits forever
// with the report pipe open; reports its process id. With adopt false the
// child first gives up adopting orphans, so the grandchild passes to the
// caller when its parent ends.
void LeaveAGrandchild(TReportChannel& channel, bool adopt) {
  if (!adopt) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  int ids[2];
  if (::pipe(ids) != 0) std::abort();
  const pid_t middle = ::fork();
  if (middle == 0) {
    if (::fork() == 0) {
      ::setsid();
      const pid_t self = ::getpid();
      (void)!::write(ids[1], &self, sizeof self);
      for (;;) ::pause();
    }
    ::_exit(0);
  }
  ::waitpid(middle, nullptr, 0);
  pid_t grandchild = 0;
  if (::read(ids[0], &grandchild, sizeof grandchild) != sizeof grandchild) std::abort();
  Report(channel, static_cast<uint32_t>(grandchild));
}

bool Gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Whether the child ends its grandchild itself or leaves it to the caller,
// the run ends with the child's last report, long before the time-out the
// open pipe used to cost, and no process of it is left.
TEST(ChildProcess, EndsAtTheLastReportAndLeavesNoDescendantBehind) {
  for (const bool adopt : {true, false}) {
    const auto started = std::chrono::steady_clock::now();
    const TRun run = RunWork([adopt](TReportChannel& channel) { LeaveAGrandchild(channel, adopt); }, 60s);
    EXPECT_EQ(run.end.kind, TKind::Finished) << DescribeEnd(run.end);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    ASSERT_EQ(run.numbers.size(), 1u);
    EXPECT_TRUE(Gone(static_cast<pid_t>(run.numbers[0]))) << (adopt ? "adopted" : "handed over");
  }
}

// The caller's own files are out of the work's reach: the child holds only
// the standard streams and its report pipe.
TEST(ChildProcess, TheWorkCannotWriteIntoTheCallersFiles) {
  const std::string path = ::testing::TempDir() + "caller-file-" + std::to_string(::getpid());
  const int opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(opened, 0);
  // Above the numbers the child gives its own files.
  const int fd = ::fcntl(opened, F_DUPFD_CLOEXEC, 100);
  ::close(opened);
  ASSERT_GE(fd, 100);
  const TRun run = RunWork([fd](TReportChannel& channel) {
    const bool written = ::write(fd, "forged", 6) == 6;
    int open = 0;
    for (int other = 0; other < 1024; ++other) open += ::fcntl(other, F_GETFD) >= 0 ? 1 : 0;
    Report(channel, written ? 1000u : static_cast<uint32_t>(open));
  });
  EXPECT_EQ(run.end.kind, TKind::Finished) << DescribeEnd(run.end);
  EXPECT_EQ(run.numbers, std::vector<uint32_t>{4});  // standard input, output, error and the pipe
  struct stat status{};
  ASSERT_EQ(::fstat(fd, &status), 0);
  EXPECT_EQ(status.st_size, 0);
  ::close(fd);
  ::unlink(path.c_str());
}

// A report that ends the run must carry the run's token: bytes replayed from
// another run, or guessed, break the protocol.
TEST(ChildProcess, AnEndWithoutTheRunsTokenBreaksTheProtocol) {
  const TRun run = RunWork([](TReportChannel& channel) {
    channel.Send(TMessageType::Finished, std::string(16, '\0'));
    ::_exit(0);
  });
  EXPECT_EQ(run.end.kind, TKind::BrokeProtocol);
  EXPECT_EQ(DescribeEnd(run.end), "the candidate's process sent an end that is not the program's");
}

// Each report is stamped as it arrives with the program's own view of the
// child: how long it has run and how much processor time it has used.
TEST(ChildProcess, StampsEachReportWithTheChildsTimeAndProcessorTime) {
  std::vector<TMessage> messages;
  const TChildEnd end = RunInChild(
      [](TReportChannel& channel) {
        Report(channel, 1);
        const auto until = std::chrono::steady_clock::now() + 200ms;
        volatile uint64_t spins = 0;
        while (std::chrono::steady_clock::now() < until) spins = spins + 1;
        Report(channel, 2);
      },
      20s, [&](const TMessage& message) { messages.push_back(message); });
  EXPECT_EQ(end.kind, TKind::Finished) << DescribeEnd(end);
  ASSERT_EQ(messages.size(), 2u);
  // Stamped on arrival, so a late first report can shorten the gap between
  // the two; the second cannot arrive before the child has spun its 200 ms,
  // counted from before the child began.
  EXPECT_GE(messages[1].sinceStart, 200ms);
  EXPECT_GE(messages[1].sinceStart, messages[0].sinceStart);
  // Both reports may be read together once the child has spun (this process
  // waiting for a processor meanwhile), so the two readings of its processor
  // time may be equal; never less, and the child has had some.
  EXPECT_GE(messages[1].childProcessorTime, messages[0].childProcessorTime);
  EXPECT_GT(messages[1].childProcessorTime, 0ms);
}

std::string UserNamespace() {
  char link[64] = {};
  return ::readlink("/proc/self/ns/user", link, sizeof link - 1) > 0 ? link : "";
}

volatile int callerValue = 42;

// The work cannot write into the caller's memory in any of the ways a
// process of the same user could: where the child runs in a user
// namespace of its own, each is refused.
TEST(ChildProcess, TheWorkCannotReachIntoTheCallersMemory) {
  const std::string callerNamespace = UserNamespace();
  constexpr uint32_t SAME_NAMESPACE = 1000;
  const TRun run = RunWork([&](TReportChannel& channel) {
    if (UserNamespace() == callerNamespace) {
      Report(channel, SAME_NAMESPACE);
      return;
    }
    const pid_t caller = ::getppid();
    int value = 7;
    const iovec local{&value, sizeof value};
    const iovec remote{const_cast<int*>(&callerValue), sizeof value};
    const bool written = ::process_vm_writev(caller, &local, 1, &remote, 1, 0) == sizeof value;
    const bool traced = ::ptrace(PTRACE_SEIZE, caller, nullptr, nullptr) == 0;
    const int memory = ::open(("/proc/" + std::to_string(caller) + "/mem").c_str(), O_RDWR | O_CLOEXEC);
    Report(channel, (written ? 1u : 0u) | (traced ? 2u : 0u) | (memory >= 0 ? 4u : 0u));
  });
  EXPECT_EQ(run.end.kind, TKind::Finished) << DescribeEnd(run.end);
  ASSERT_EQ(run.numbers.size(), 1u);
  if (run.numbers[0] == SAME_NAMESPACE) GTEST_SKIP() << "this system gives the child no user namespace of its own";
  EXPECT_EQ(run.numbers[0], 0u) << "1: memory written, 2: traced, 4: /proc/<pid>/mem opened";
  EXPECT_EQ(callerValue, 42);
}

// A held child does nothing, whatever threads it runs, until it is let go;
// a child that has ended cannot be held.
TEST(ChildProcess, AHeldChildStandsStillUntilItIsLetGo) {
  void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  auto* counter = new (page) std::atomic<uint64_t>(0);
  TChildHold hold;
  bool stoodStill = false, wentOn = false;
  const TChildEnd end = RunInChild(
      [&](TReportChannel& channel) {
        std::thread spinner([&] {
          for (;;) counter->fetch_add(1, std::memory_order_relaxed);
        });
        spinner.detach();
        Report(channel, 1);
        // Ends once the caller has seen the counter move again after the hold.
        while (counter->load() < (uint64_t{1} << 62)) std::this_thread::yield();
      },
      20s,
      [&](const TMessage&) {
        ASSERT_TRUE(hold.Stop());
        const uint64_t held = counter->load();
        std::this_thread::sleep_for(50ms);
        stoodStill = counter->load() == held;
        hold.Resume();
        while (counter->load() == held) std::this_thread::yield();
        wentOn = true;
        counter->store(uint64_t{1} << 62);
      },
      {}, &hold);
  EXPECT_EQ(end.kind, TKind::Finished) << DescribeEnd(end);
  EXPECT_TRUE(stoodStill);
  EXPECT_TRUE(wentOn);
  EXPECT_FALSE(hold.Stop());  // detached once the child is gone
  ::munmap(page, 4096);
}

TEST(ReportPayload, ReadsBackWhatWasWrittenAndRejectsShortOrLongPayloads) {
  const std::string bytes("a\0\xff", 3);
  const std::string payload =
      TPayloadWriter().I32(-5).Bytes(bytes).OptionalI32(std::nullopt).OptionalI32(9).Double(1.5).Bool(true).Payload();
  TPayloadReader reader(payload);
  EXPECT_EQ(reader.I32(), -5);
  EXPECT_EQ(reader.Bytes(), bytes);
  EXPECT_EQ(reader.OptionalI32(), std::nullopt);
  EXPECT_EQ(reader.OptionalI32(), 9);
  EXPECT_EQ(reader.Double(), 1.5);
  EXPECT_TRUE(reader.Bool());
  EXPECT_NO_THROW(reader.End());

  TPayloadReader longer(payload);
  longer.I32();
  EXPECT_THROW(longer.End(), TProtocolError);
  // A length field larger than what follows.
  const std::string tooShort = TPayloadWriter().U32(1000).Payload();
  TPayloadReader truncated(tooShort);
  EXPECT_THROW(truncated.Bytes(), TProtocolError);
}

}  // namespace
}  // namespace quarvel::external
