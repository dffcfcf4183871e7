#include "external/CallServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "external/Sandbox.h"
#include "fuzz/CallCheck.h"

namespace quarvel::external {
namespace {

[[noreturn]] void RaiseSystemError(const char* what) { throw std::system_error(errno, std::system_category(), what); }

// One call asked of the serving process: the strings are where the arena
// placed them, in memory both processes share.
struct TCallRequest {
  fuzz::TPlacedCase placed;
  int32_t Offset;
};

// A pipe may deliver fewer bytes than asked, hence the loop. End of file gives false, even in the
// middle of a request.
bool ReadWhole(int fd, void* into, std::size_t size) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteWhole(int fd, const void* from, std::size_t size) {
  const auto* bytes = static_cast<const char*>(from);
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

void TCallServer::Start() {
  int requests[2], replies[2];
  if (::pipe2(requests, O_CLOEXEC) != 0) RaiseSystemError("pipe");
  if (::pipe2(replies, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(requests[0]);
    ::close(requests[1]);
    errno = error;
    RaiseSystemError("pipe");
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(requests[1]);
    ::close(replies[0]);
    EnterSandbox(-1);
    // Serves until this process closes its end of the requests.
    TCallRequest request;
    while (ReadWhole(requests[0], &request, sizeof request)) {
      fuzz::CallChecked(function_, request.placed, request.Offset, &arena_);
      const char done = 1;
      if (!WriteWhole(replies[1], &done, 1)) break;
    }
    ::_exit(0);
  }
  const int error = errno;
  ::close(requests[0]);
  ::close(replies[1]);
  if (pid < 0) {
    ::close(requests[1]);
    ::close(replies[0]);
    errno = error;
    RaiseSystemError("fork");
  }
  pid_ = pid;
  requests_ = requests[1];
  replies_ = replies[0];
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd_ < 0) {
    const int openError = errno;
    Stop();
    errno = openError;
    RaiseSystemError("pidfd_open");
  }
}

// waitpid blocks here, so the child must have ended or been sent SIGKILL already.
int TCallServer::Reap() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  Close(pidfd_);
  Close(requests_);
  Close(replies_);
  return status;
}

void TCallServer::Stop() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  Reap();
}

TChildEnd TCallServer::Call(const fuzz::TFuzzCase& c, std::chrono::milliseconds limit) {
  if (pid_ < 0) Start();
  const TCallRequest request{arena_.Place(c), c.Offset};
  TChildEnd end;
  // A process that died since its last reply leaves the pipe without a
  // reader: its end is seen below.
  const bool sent = WriteWhole(requests_, &request, sizeof request);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pollfd watch[2] = {{replies_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // poll takes a negative timeout as no limit, so a passed deadline is clamped to 0. An unsent
    // request skips the wait and goes on to the break below.
    const int ready = sent ? ::poll(watch, 2, static_cast<int>(std::max<long long>(left.count(), 0))) : 1;
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) RaiseSystemError("poll");
    char done = 0;
    // The reply is looked at before the child's end, so a call that returned counts as finished
    // even if the process died right after.
    if (sent && (watch[0].revents & POLLIN) && ::read(replies_, &done, 1) == 1) return end;
    if (ready == 0) {
      Stop();
      end.kind = TChildEnd::TKind::TimedOut;
      return end;
    }
    if (!sent || (watch[1].revents & POLLIN) || (watch[0].revents & (POLLHUP | POLLERR))) break;
  }
  const int status = Reap();
  if (WIFSIGNALED(status)) {
    end.kind = TChildEnd::TKind::Signalled;
    end.signal = WTERMSIG(status);
  } else {
    end.kind = TChildEnd::TKind::Exited;
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  }
  return end;
}

// Ends that were neither signalled nor exited match on their kind alone, so two timeouts are the
// same end.
bool SameEnd(const TChildEnd& a, const TChildEnd& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == TChildEnd::TKind::Signalled) return a.signal == b.signal;
  if (a.kind == TChildEnd::TKind::Exited) return a.exitCode == b.exitCode;
  return true;
}

}  // namespace quarvel::external
