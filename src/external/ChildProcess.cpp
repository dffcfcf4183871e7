#include "external/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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
#include "external/Namespaces.h"
#include "external/PidNamespace.h"
#include "external/Sandbox.h"
#include "platform/MemoryLimit.h"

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

// The child's first report, before any of the work's: the process that runs
// the work (the child itself, or its worker in a pid namespace of its own)
// and the namespaces it runs without.
void Announce(int reportFd, pid_t worker, TNamespaceSet missing) {
  TReportChannel(reportFd).Send(TMessageType::Started,
                                TPayloadWriter().U32(static_cast<uint32_t>(worker)).U32(missing).Payload());
}

// The namespaces of the child's own (Namespaces.h), each where the system
// gives it: in a user namespace the work keeps the user's access to files
// but loses every right over the caller's process (tracing it, reading or
// writing its memory), which it would otherwise have as a process of the
// same user; in a pid namespace the caller is out of its reach, and every
// process it starts ends with it. Returns in the process that runs the work,
// with the namespaces it runs without.
TNamespaceSet LeaveTheCallersReach(int reportFd, int releaseFd, TNamespaceSet granted) {
  TNamespaceSet missing = (EVERY_NAMESPACE & ~granted) | EnterNamespaces(granted);
  // The namespace's /proc needs the mount namespace.
  const bool ownPids = Holds(granted, TNamespace::Pid) && !Holds(missing, TNamespace::Mount);
  if (ownPids && ::unshare(CLONE_NEWPID) == 0)
    ContinueInPidNamespace([&](pid_t worker) { Announce(reportFd, worker, missing); }, releaseFd);
  else
    Announce(reportFd, ::getpid(), missing |= static_cast<uint32_t>(TNamespace::Pid));
  GiveUpNamespaceRights();
  return missing;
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

[[noreturn]] void RunChild(int reportFd, int releaseFd, const std::vector<int>& kept, pid_t parent,
                           TNamespaceSet granted, const TRunToken& token,
                           const std::function<void(TReportChannel&)>& work) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(126);  // the parent died before the line above
  const TNamespaceSet missing = LeaveTheCallersReach(reportFd, releaseFd, granted);
  // What the work forks stays below this process, even after a double fork
  // and setsid, until EndChild ends it.
  AdoptOrphans();
  LimitResources(!Holds(missing, TNamespace::User));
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
        ended_ = true;
      });
  }
  ~TAlongside() {
    needed_ = false;
    if (thread_.joinable()) thread_.join();
  }
  TAlongside(const TAlongside&) = delete;
  TAlongside& operator=(const TAlongside&) = delete;
  void NotNeeded() { needed_ = false; }
  bool Ended() const { return ended_; }
  void Join() {
    if (thread_.joinable()) thread_.join();
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::atomic<bool> needed_{true};
  std::atomic<bool> ended_{false};
  std::thread thread_;
  std::exception_ptr error_;
};

struct TEnded {
  int status = 0;
  uint64_t peakMemory = 0;  // bytes: the largest resident size of the child or any process below it
};

// Waits for the child to end by itself until the deadline; kills it after.
std::optional<TEnded> WaitUntil(pid_t child, TClock::time_point deadline) {
  for (;;) {
    TEnded ended;
    rusage usage{};
    const pid_t done = ::wait4(child, &ended.status, WNOHANG, &usage);
    if (done == child) {
      ended.peakMemory = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
      return ended;
    }
    if (done < 0 && errno != EINTR) return TEnded{};
    if (TClock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Waits until every thread of the worker has stopped: true when they have,
// false when the worker ended first; throws when the deadline passes first.
bool WaitUntilStopped(pid_t worker, TClock::time_point deadline) {
  while (const std::optional<bool> stopped = AllThreadsStopped(worker)) {
    if (*stopped) return true;
    if (TClock::now() >= deadline)
      throw TProtocolError("the candidate's process did not stand still at the start of its timed runs");
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return false;
}

}  // namespace

bool TChildHold::Stop() const {
  if (child_ <= 0) return false;
  ::kill(-child_, SIGSTOP);
  if (worker_ > 0) ::kill(worker_, SIGSTOP);  // also out of the group, where its start-up code took it
  siginfo_t info{};
  // WNOWAIT: an end stays for RunInChild to reap.
  while (::waitid(P_PID, static_cast<id_t>(child_), &info, WSTOPPED | WEXITED | WNOWAIT) != 0)
    if (errno != EINTR) return false;
  if (info.si_code != CLD_STOPPED) return false;
  // A worker below the child, in a pid namespace of its own, is no child of
  // this process to wait for: its threads are watched until each has stopped.
  if (worker_ > 0 && worker_ != child_)
    while (const std::optional<bool> stopped = AllThreadsStopped(worker_)) {
      if (*stopped) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  return true;
}

void TChildHold::Resume() const {
  if (child_ > 0) ::kill(-child_, SIGCONT);
  if (worker_ > 0) ::kill(worker_, SIGCONT);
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
  const std::string outOfMemory = MemoryLimited() ? platform::OutOfMemoryNote(end.peakMemory, MemoryLimit()) : "";
  switch (end.kind) {
    case TKind::Finished: return {};
    case TKind::Failed: return "raised \"" + end.detail + "\"" + outOfMemory;
    case TKind::Signalled: return "killed by signal " + std::to_string(end.signal) + outOfMemory;
    case TKind::Exited: return "exited with code " + std::to_string(end.exitCode) + outOfMemory;
    case TKind::TimedOut: return "timed out";
    case TKind::BrokeProtocol: return end.detail;
  }
  return {};
}

TChildEnd RunInChild(const std::function<void(TReportChannel&)>& work, std::chrono::milliseconds timeout,
                     const std::function<void(const TMessage&)>& onMessage,
                     const std::function<void(const std::atomic<bool>&)>& alongside, TChildHold* hold,
                     TAlongsideEnd alongsideEnd) {
  // Processes the work leaves behind when its process dies come to this one,
  // which ends every child that was not there before.
  AdoptOrphans();
  const std::vector<pid_t> earlierChildren = OwnChildren();
  const TRunToken token = TRunToken::Fresh();
  const std::vector<int> kept = KeptFds();
  const TNamespaceSet granted = GrantedNamespaces();
  PrepareSandbox();
  TPipe pipe;
  // Closed once every report is read: a child in a pid namespace keeps its
  // ended worker, whose processor time stamps the reports, until then.
  TPipe release;
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  // Stamped before the fork: the child may run (and report) before this
  // process is scheduled again, and its time must count from its start.
  const TClock::time_point started = TClock::now();
  const pid_t child = ::fork();
  if (child < 0) throw std::system_error(errno, std::system_category(), "fork");
  if (child == 0) {
    ::close(pipe.Read());
    ::close(release.Write());
    RunChild(pipe.Write(), release.Read(), kept, parent, granted, token, work);
  }
  ::setpgid(child, child);  // also here, so the group exists before any kill
  // The process that runs the work, whose processor time counts: named by
  // the child's first report.
  pid_t worker = 0;
  // Detached before this returns, when the child is reaped.
  const std::unique_ptr<TChildHold, void (*)(TChildHold*)> attached(hold, [](TChildHold* h) { h->Attach(-1); });
  if (hold) hold->Attach(child);
  clockid_t childClock = 0;
  bool childClockKnown = false;
  const auto stamp = [&](TMessage& message) {
    message.sinceStart = TClock::now() - started;
    timespec used{};
    if (childClockKnown && ::clock_gettime(childClock, &used) == 0)
      message.childProcessorTime = std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
  };
  pipe.CloseWrite();
  release.CloseRead();
  TAlongside beside(alongside);

  const auto endEverything = [&] {
    KillGroup(child);
    if (worker > 0) ::kill(worker, SIGKILL);
    WaitForEnd(child);
    EndChildren(earlierChildren);
  };
  const TClock::time_point deadline = TClock::now() + timeout;
  TChildEnd end;
  bool finished = false, failed = false, endedBeside = false;
  // How often the reading looks up from the pipe to see whether alongside
  // ended the child's work.
  constexpr int BESIDE_LOOK_MS = 10;
  const bool besideEnds = alongside && alongsideEnd == TAlongsideEnd::EndsChild;
  TMessageAssembler assembler;
  try {
    // The last report ends the reading: a process the work left holding the
    // pipe open cannot make the run wait for its time-out.
    while (!finished && !failed) {
      if (besideEnds && beside.Ended()) {
        endedBeside = true;
        break;
      }
      pollfd watch{pipe.Read(), POLLIN, 0};
      const int left = RemainingMilliseconds(deadline);
      const int ready = ::poll(&watch, 1, besideEnds ? std::min(left, BESIDE_LOOK_MS) : left);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) throw std::system_error(errno, std::system_category(), "poll");
      if (ready == 0 && left > BESIDE_LOOK_MS && besideEnds) continue;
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
        if ((worker == 0) != (message->type == TMessageType::Started))
          throw TProtocolError(worker == 0 ? "the candidate's process reported before it started"
                                           : "the candidate's process reported its start twice");
        if (message->type == TMessageType::Started) {
          TPayloadReader reader(message->payload);
          worker = static_cast<pid_t>(reader.U32());
          const TNamespaceSet missing = reader.U32();
          reader.End();
          if (worker <= 0) throw TProtocolError("the candidate's process named no process as its own");
          NoteMissingNamespaces(missing);
          childClockKnown = ::clock_getcpuclockid(worker, &childClock) == 0;
          if (hold) hold->AttachWorker(worker);
          continue;
        }
        if (StandsStillWhenSent(message->type)) {
          const bool stopped = WaitUntilStopped(worker, deadline);
          stamp(*message);
          if (stopped) ::kill(worker, SIGCONT);
        } else {
          stamp(*message);
        }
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
    if (!finished && !endedBeside) beside.NotNeeded();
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

  if (end.kind == TChildEnd::TKind::TimedOut || end.kind == TChildEnd::TKind::BrokeProtocol || endedBeside) {
    endEverything();
    return end;
  }
  release.CloseWrite();
  const std::optional<TEnded> ended = WaitUntil(child, deadline);
  if (!ended) {
    endEverything();
    end.kind = TChildEnd::TKind::TimedOut;
    return end;
  }
  // Anything the work started goes with it: its group, and what it handed
  // over to this process.
  ::kill(-child, SIGKILL);
  EndChildren(earlierChildren);
  const int status = ended->status;
  if (WIFSIGNALED(status)) {
    end.kind = TChildEnd::TKind::Signalled;
    end.signal = WTERMSIG(status);
  } else if (finished && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    end.kind = TChildEnd::TKind::Finished;
  } else if (failed && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    end.kind = TChildEnd::TKind::Failed;
  } else {
    end.kind = TChildEnd::TKind::Exited;
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  }
  end.peakMemory = ended->peakMemory;
  return end;
}

}  // namespace quarvel::external
