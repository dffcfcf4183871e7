#include "external/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

namespace quarvel::external {
namespace {

using TClock = std::chrono::steady_clock;

// What the child does with its standard streams before the work starts.
void IsolateStreams() {
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::close(null);
  }
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

[[noreturn]] void RunChild(int reportFd, pid_t parent, const std::function<void(TReportChannel&)>& work) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(126);  // the parent died before the line above
  IsolateStreams();
  TReportChannel channel(reportFd);
  // _exit: no atexit handlers, no destructors of the parent's objects, no
  // flushing of stdio buffers copied from the parent.
  try {
    work(channel);
  } catch (const std::exception& error) {
    channel.Send(TMessageType::Error, TPayloadWriter().Bytes(error.what()).Payload());
    std::fflush(nullptr);
    ::_exit(0);
  } catch (...) {
    channel.Send(TMessageType::Error, TPayloadWriter().Bytes("an unknown exception").Payload());
    std::fflush(nullptr);
    ::_exit(0);
  }
  channel.Send(TMessageType::Finished);
  std::fflush(nullptr);
  ::_exit(0);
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
                     const std::function<void(const TMessage&)>& onMessage) {
  TPipe pipe;
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) throw std::system_error(errno, std::system_category(), "fork");
  if (child == 0) {
    ::close(pipe.Read());
    RunChild(pipe.Write(), parent, work);
  }
  ::setpgid(child, child);  // also here, so the group exists before any kill
  pipe.CloseWrite();

  const TClock::time_point deadline = TClock::now() + timeout;
  TChildEnd end;
  bool finished = false, failed = false;
  TMessageAssembler assembler;
  try {
    for (;;) {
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
      while (std::optional<TMessage> message = assembler.Next()) {
        if (finished || failed) throw TProtocolError("the candidate's process reported after it finished");
        if (message->type == TMessageType::Finished) {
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
  } catch (const TProtocolError& error) {
    end.kind = TChildEnd::TKind::BrokeProtocol;
    end.detail = error.what();
  } catch (...) {
    KillGroup(child);
    WaitFor(child);
    throw;
  }

  if (end.kind == TChildEnd::TKind::TimedOut || end.kind == TChildEnd::TKind::BrokeProtocol) {
    KillGroup(child);
    WaitFor(child);
    return end;
  }
  const std::optional<int> status = WaitUntil(child, deadline);
  if (!status) {
    KillGroup(child);
    WaitFor(child);
    end.kind = TChildEnd::TKind::TimedOut;
    return end;
  }
  // Anything the work started in its group goes with it.
  ::kill(-child, SIGKILL);
  if (WIFSIGNALED(*status)) {
    end.kind = TChildEnd::TKind::Signalled;
    end.signal = WTERMSIG(*status);
  } else if (finished && !assembler.HoldsPartialMessage() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) {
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
