#include "external/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <mutex>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "external/Descendants.h"
#include "external/Sandbox.h"

namespace quarvel::external {
namespace {

using TClock = std::chrono::steady_clock;

std::mutex keptGuard;
std::vector<int> keptFds;  // ascending

std::vector<int> KeptFds() {
  const std::lock_guard lock(keptGuard);
  return keptFds;
}

void CloseRange(unsigned first, unsigned last) {
  if (first > last) return;
  if (::close_range(first, last, 0) != 0)
    for (unsigned fd = first; fd <= last && fd < 65536; ++fd) ::close(static_cast<int>(fd));
}

// Everything the child inherited from the caller beyond the standard streams,
// the report pipe and the kept descriptors (the caller's files, sockets,
// pipes of other children) is closed, so the work cannot write into them.
// Returns the report pipe's new number, right after the standard streams.
int CloseInheritedFiles(int reportFd, const std::vector<int>& kept) {
  constexpr int REPORT_FD = 3;
  if (reportFd != REPORT_FD) {
    if (::dup3(reportFd, REPORT_FD, O_CLOEXEC) < 0) ::_exit(125);
    ::close(reportFd);
  }
  unsigned next = REPORT_FD + 1;
  for (const int fd : kept) {
    CloseRange(next, static_cast<unsigned>(fd) - 1);
    next = static_cast<unsigned>(fd) + 1;
  }
  CloseRange(next, ~0u);
  return REPORT_FD;
}

// A user namespace of the child's own, where the system allows one: the
// work keeps the user's access to files, but loses every right over the
// caller's process (tracing it, reading or writing its memory through
// process_vm_writev or /proc/<pid>/mem), which it would otherwise have as a
// process of the same user. Where the system refuses, the child runs on
// without it.
void LeaveTheCallersReach() {
  (void)::unshare(CLONE_NEWUSER);
  // No network, no System V objects shared with other processes, mounts of
  // its own; each where the system allows it (NamespacesRefused says which
  // it does not).
  for (const int kind : {CLONE_NEWNET, CLONE_NEWIPC, CLONE_NEWNS}) (void)::unshare(kind);
}

// What the child does with its standard streams before the work starts.
void IsolateStreams() {
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null > STDIN_FILENO) {
    ::dup2(null, STDIN_FILENO);
    ::close(null);
  }
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

// The last report of a child: every process the work started is ended
// first, so none outlives the work.
[[noreturn]] void EndChild(TReportChannel& channel, TMessageType type, std::string_view payload) {
  // Under the filter the child can no longer look for its descendants; it
  // started none since (the filter forbids it), and the parent ends its group.
  if (!Sandboxed()) EndChildren();
  channel.Send(type, payload);
  std::fflush(nullptr);
  ::_exit(0);
}

[[noreturn]] void RunChild(int reportFd, const std::vector<int>& kept, pid_t parent, const TRunToken& token,
                           const std::function<void(TReportChannel&)>& work) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(126);  // the parent died before the line above
  // What the work forks stays below this process, even after a double fork
  // and setsid, until EndChild ends it.
  AdoptOrphans();
  LeaveTheCallersReach();
  LimitResources();
  const int channelFd = CloseInheritedFiles(reportFd, kept);
  IsolateStreams();
  TReportChannel channel(channelFd);
  // _exit: no atexit handlers, no destructors of the parent's objects, no
  // flushing of stdio buffers copied from the parent.
  try {
    work(channel);
  } catch (const std::exception& error) {
    EndChild(channel, TMessageType::Error, TPayloadWriter().Bytes(error.what()).Payload());
  } catch (...) {
    EndChild(channel, TMessageType::Error, TPayloadWriter().Bytes("an unknown exception").Payload());
  }
  EndChild(channel, TMessageType::Finished, token.Bytes());
}

class TPipe {
 public:
  TPipe() {
    if (::pipe2(fds_, O_CLOEXEC) != 0) throw std::system_error(errno, std::system_category(), "pipe");
  }
  ~TPipe() {
    CloseRead();
    CloseWrite();
  }
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;
  int Read() const { return fds_[0]; }
  int Write() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fds_[2] = {-1, -1};
};

int RemainingMilliseconds(TClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000 * 60 * 60));
}

void KillGroup(pid_t child) {
  ::kill(-child, SIGKILL);
  ::kill(child, SIGKILL);
}

// Runs alongside on a thread of its own until the object goes; an exception
// out of it is raised again by Join.
class TAlongside {
 public:
  explicit TAlongside(const std::function<void(const std::atomic<bool>&)>& work) {
    if (work) thread_ = std::thread([this, &work] {
        try {
          work(needed_);
        } catch (...) {
          error_ = std::current_exception();
        }
      });
  }
  ~TAlongside() {
    needed_ = false;
    if (thread_.joinable()) thread_.join();
  }
  TAlongside(const TAlongside&) = delete;
  TAlongside& operator=(const TAlongside&) = delete;
  void NotNeeded() { needed_ = false; }
  void Join() {
    if (thread_.joinable()) thread_.join();
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::atomic<bool> needed_{true};
  std::thread thread_;
  std::exception_ptr error_;
};

int WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Waits for the child to end by itself until the deadline; kills it after.
std::optional<int> WaitUntil(pid_t child, TClock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return status;
    if (done < 0 && errno != EINTR) return 0;
    if (TClock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

bool TChildHold::Stop() const {
  if (child_ <= 0) return false;
  ::kill(-child_, SIGSTOP);
  siginfo_t info{};
  // WNOWAIT: an end stays for RunInChild to reap.
  while (::waitid(P_PID, static_cast<id_t>(child_), &info, WSTOPPED | WEXITED | WNOWAIT) != 0)
    if (errno != EINTR) return false;
  return info.si_code == CLD_STOPPED;
}

void TChildHold::Resume() const {
  if (child_ > 0) ::kill(-child_, SIGCONT);
}

void KeepInChildren(int fd) {
  const std::lock_guard lock(keptGuard);
  keptFds.insert(std::upper_bound(keptFds.begin(), keptFds.end(), fd), fd);
}

void StopKeepingInChildren(int fd) {
  const std::lock_guard lock(keptGuard);
  std::erase(keptFds, fd);
}

std::string DescribeEnd(const TChildEnd& end) {
  using TKind = TChildEnd::TKind;
  switch (end.kind) {
    case TKind::Finished: return {};
    case TKind::Failed: return "raised \"" + end.detail + "\"";
    case TKind::Signalled: return "killed by signal " + std::to_string(end.signal);
    case TKind::Exited: return "exited with code " + std::to_string(end.exitCode);
    case TKind::TimedOut: return "timed out";
    case TKind::BrokeProtocol: return end.detail;
  }
  return {};
}

TChildEnd RunInChild(const std::function<void(TReportChannel&)>& work, std::chrono::milliseconds timeout,
                     const std::function<void(const TMessage&)>& onMessage,
                     const std::function<void(const std::atomic<bool>&)>& alongside, TChildHold* hold) {
  // Processes the work leaves behind when its process dies come to this one,
  // which ends every child that was not there before.
  AdoptOrphans();
  const std::vector<pid_t> earlierChildren = OwnChildren();
  const TRunToken token = TRunToken::Fresh();
  const std::vector<int> kept = KeptFds();
  PrepareSandbox();
  TPipe pipe;
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  // Stamped before the fork: the child may run (and report) before this
  // process is scheduled again, and its time must count from its start.
  const TClock::time_point started = TClock::now();
  const pid_t child = ::fork();
  if (child < 0) throw std::system_error(errno, std::system_category(), "fork");
  if (child == 0) {
    ::close(pipe.Read());
    RunChild(pipe.Write(), kept, parent, token, work);
  }
  ::setpgid(child, child);  // also here, so the group exists before any kill
  // Detached before this returns, when the child is reaped.
  const std::unique_ptr<TChildHold, void (*)(TChildHold*)> attached(hold, [](TChildHold* h) { h->Attach(-1); });
  if (hold) hold->Attach(child);
  clockid_t childClock = 0;
  const bool childClockKnown = ::clock_getcpuclockid(child, &childClock) == 0;
  const auto stamp = [&](TMessage& message) {
    message.sinceStart = TClock::now() - started;
    timespec used{};
    if (childClockKnown && ::clock_gettime(childClock, &used) == 0)
      message.childProcessorTime = std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
  };
  pipe.CloseWrite();
  TAlongside beside(alongside);

  const auto endEverything = [&] {
    KillGroup(child);
    WaitFor(child);
    EndChildren(earlierChildren);
  };
  const TClock::time_point deadline = TClock::now() + timeout;
  TChildEnd end;
  bool finished = false, failed = false;
  TMessageAssembler assembler;
  try {
    // The last report ends the reading: a process the work left holding the
    // pipe open cannot make the run wait for its time-out.
    while (!finished && !failed) {
      pollfd watch{pipe.Read(), POLLIN, 0};
      const int ready = ::poll(&watch, 1, RemainingMilliseconds(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) throw std::system_error(errno, std::system_category(), "poll");
      if (ready == 0) {
        end.kind = TChildEnd::TKind::TimedOut;
        break;
      }
      char bytes[65536];
      const ssize_t got = ::read(pipe.Read(), bytes, sizeof bytes);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // the child closed its end: it has ended, or is about to
      assembler.Feed(std::string_view(bytes, static_cast<std::size_t>(got)));
      while (!finished && !failed) {
        std::optional<TMessage> message = assembler.Next();
        if (!message) break;
        stamp(*message);
        if (message->type == TMessageType::Finished) {
          if (message->payload != token.Bytes())
            throw TProtocolError("the candidate's process sent an end that is not the program's");
          finished = true;
        } else if (message->type == TMessageType::Error) {
          TPayloadReader reader(message->payload);
          end.detail = reader.Bytes();
          reader.End();
          failed = true;
        } else {
          onMessage(*message);
        }
      }
    }
    // Nothing may follow the last report.
    if ((finished || failed) && assembler.HoldsPartialMessage())
      throw TProtocolError("the candidate's process reported after it finished");
    if (!finished) beside.NotNeeded();
    beside.Join();
  } catch (const TProtocolError& error) {
    beside.NotNeeded();
    end.kind = TChildEnd::TKind::BrokeProtocol;
    end.detail = error.what();
  } catch (...) {
    beside.NotNeeded();
    endEverything();
    throw;
  }

  if (end.kind == TChildEnd::TKind::TimedOut || end.kind == TChildEnd::TKind::BrokeProtocol) {
    endEverything();
    return end;
  }
  const std::optional<int> status = WaitUntil(child, deadline);
  if (!status) {
    endEverything();
    end.kind = TChildEnd::TKind::TimedOut;
    return end;
  }
  // Anything the work started goes with it: its group, and what it handed
  // over to this process.
  ::kill(-child, SIGKILL);
  EndChildren(earlierChildren);
  if (WIFSIGNALED(*status)) {
    end.kind = TChildEnd::TKind::Signalled;
    end.signal = WTERMSIG(*status);
  } else if (finished && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) {
    end.kind = TChildEnd::TKind::Finished;
  } else if (failed && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) {
    end.kind = TChildEnd::TKind::Failed;
  } else {
    end.kind = TChildEnd::TKind::Exited;
    end.exitCode = WIFEXITED(*status) ? WEXITSTATUS(*status) : 0;
  }
  return end;
}

}  // namespace quarvel::external
