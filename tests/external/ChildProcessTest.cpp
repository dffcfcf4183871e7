// Work run in a child process: its reports arrive in order, and every way a
// child can end badly is told apart, with the caller unharmed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "external/ChildProcess.h"
#include "external/Namespaces.h"
#include "support/ProcessTable.h"

namespace quarvel::external {
namespace {

using namespace std::chrono_literals;
using TKind = TChildEnd::TKind;
using quarvel::testing::MarkerName;
using quarvel::testing::ProcessesNamed;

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

// Forks a grandchild that starts a session of its own, names itself
// marker and waits forever with the report pipe open; reports once it has
// its name. With adopt false the child first gives up adopting orphans, so
// the grandchild passes to the caller (or to the first process of the
// child's pid namespace) when its parent ends.
void LeaveAGrandchild(TReportChannel& channel, bool adopt, const std::string& marker) {
  if (!adopt) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  int named[2];
  if (::pipe(named) != 0) std::abort();
  const pid_t middle = ::fork();
  if (middle == 0) {
    if (::fork() == 0) {
      ::setsid();
      ::prctl(PR_SET_NAME, marker.c_str());
      (void)!::write(named[1], "x", 1);
      for (;;) ::pause();
    }
    ::_exit(0);
  }
  ::waitpid(middle, nullptr, 0);
  char byte = 0;
  if (::read(named[0], &byte, 1) != 1) std::abort();
  Report(channel, 1);
}

// Whether the child ends its grandchild itself or leaves it to the caller,
// the run ends with the child's last report, long before the time-out the
// open pipe used to cost, and no process of it is left.
TEST(ChildProcess, EndsAtTheLastReportAndLeavesNoDescendantBehind) {
  const std::string marker = MarkerName("grandchild");
  for (const bool adopt : {true, false}) {
    const auto started = std::chrono::steady_clock::now();
    const TRun run = RunWork([&](TReportChannel& channel) { LeaveAGrandchild(channel, adopt, marker); }, 60s);
    EXPECT_EQ(run.end.kind, TKind::Finished) << DescribeEnd(run.end);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_EQ(run.numbers, std::vector<uint32_t>{1});
    EXPECT_EQ(ProcessesNamed(marker), std::vector<pid_t>{}) << (adopt ? "adopted" : "handed over");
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

std::chrono::nanoseconds ProcessorTime() {
  timespec used{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

// The start of timed runs is stamped while the child stands still: however
// late this process reads it, the processor time the child then uses lies
// between the two stamps. The first report's handling here stands in for a
// parent that waits for a processor; a stamp taken on arrival would leave
// out most of the 300 ms the child spends meanwhile.
TEST(ChildProcess, TheStartOfTimedRunsIsStampedWhileTheChildStandsStill) {
  std::vector<TMessage> messages;
  const TChildEnd end = RunInChild(
      [](TReportChannel& channel) {
        Report(channel, 1);
        channel.SendStandingStill(TMessageType::TimingStarted);
        const std::chrono::nanoseconds start = ProcessorTime();
        volatile uint64_t spins = 0;
        while (ProcessorTime() - start < 300ms) spins = spins + 1;
        const auto spent = std::chrono::duration<double>(ProcessorTime() - start).count();
        channel.Send(TMessageType::Result, TPayloadWriter().Double(spent).Payload());
      },
      20s, [&](const TMessage& message) {
        if (message.type == TMessageType::TestStarted) std::this_thread::sleep_for(200ms);
        messages.push_back(message);
      });
  EXPECT_EQ(end.kind, TKind::Finished) << DescribeEnd(end);
  ASSERT_EQ(messages.size(), 3u);
  ASSERT_EQ(messages[1].type, TMessageType::TimingStarted);
  TPayloadReader reader(messages[2].payload);
  const double spent = reader.Double();
  const double between = std::chrono::duration<double>(messages[2].childProcessorTime - messages[1].childProcessorTime).count();
  EXPECT_GE(between, spent);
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

// What the work leaves in the system goes with its child, and the caller is
// out of its reach, each where the system gave the child the namespace that
// holds it (Namespaces.h); a row whose namespace is missing is not checked.
TEST(ChildProcess, TheWorkLeavesNothingBehindAndCannotSignalTheCaller) {
  const std::string marker = MarkerName("traces");
  const std::string scratch = "/tmp/" + marker, here = marker, shared = "/" + marker;
  const key_t key = static_cast<key_t>(0x51000000 | (::getpid() & 0xffffff));
  const pid_t caller = ::getpid();
  struct TRow {
    const char* what;
    TNamespace holder;
    std::function<bool()> attempt;  // true: the work did it
    std::function<bool()> left;     // true: it is still there after the run
  };
  const auto createFile = [](const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && ::write(fd, "left", 4) == 4;
    if (fd >= 0) ::close(fd);
    return written;
  };
  const auto exists = [](const std::string& path) { return ::access(path.c_str(), F_OK) == 0; };
  const TRow rows[] = {
      {"a file in /tmp", TNamespace::Mount, [&] { return createFile(scratch); }, [&] { return exists(scratch); }},
      {"a file in the working folder", TNamespace::Mount, [&] { return createFile(here); }, [&] { return exists(here); }},
      {"a System V segment", TNamespace::Ipc, [&] { return ::shmget(key, 4096, IPC_CREAT | 0600) >= 0; },
       [&] { return ::shmget(key, 0, 0) >= 0; }},
      {"a POSIX segment", TNamespace::Mount,
       [&] {
         const int fd = ::shm_open(shared.c_str(), O_RDWR | O_CREAT, 0600);
         if (fd >= 0) ::close(fd);
         return fd >= 0;
       },
       [&] {
         const int fd = ::shm_open(shared.c_str(), O_RDONLY, 0);
         if (fd >= 0) ::close(fd);
         return fd >= 0;
       }},
      {"a signal to the caller", TNamespace::Pid, [&] { return ::kill(caller, 0) == 0; }, [] { return false; }},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.what);
    if (!Holds(GrantedNamespaces(), row.holder)) continue;
    const TRun run = RunWork([&](TReportChannel& channel) { Report(channel, row.attempt() ? 1 : 0); });
    EXPECT_EQ(run.end.kind, TKind::Finished) << DescribeEnd(run.end);
    EXPECT_FALSE(row.left());
    if (row.holder == TNamespace::Pid) {
      EXPECT_EQ(run.numbers, std::vector<uint32_t>{0});
    }
  }
  // Nothing this test made is left, whatever the system gave.
  ::unlink(scratch.c_str());
  ::unlink(here.c_str());
  ::shm_unlink(shared.c_str());
  if (const int id = ::shmget(key, 0, 0); id >= 0) ::shmctl(id, IPC_RMID, nullptr);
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
