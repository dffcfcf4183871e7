#include "external/PidNamespace.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "external/Descendants.h"
#include "external/Namespaces.h"

namespace quarvel::external {
namespace {

// The exit code of a process of the chain that could not do its part.
constexpr int BROKEN_CHAIN = 125;

void CloseAllBut(int keep) {
  if (keep > 0) ::close_range(0, static_cast<unsigned>(keep) - 1, 0);
  ::close_range(static_cast<unsigned>(keep) + 1, ~0u, 0);
}

bool SendByte(int link) {
  const char byte = 0;
  ssize_t sent = 0;
  while ((sent = ::send(link, &byte, 1, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
  }
  return sent == 1;
}

bool ReceiveBytes(int link, void* bytes, std::size_t size) {
  ssize_t got = 0;
  while ((got = ::recv(link, bytes, size, MSG_WAITALL)) < 0 && errno == EINTR) {
  }
  return got == static_cast<ssize_t>(size);
}

// The process id of the sender of the next byte, as this process sees it:
// the kernel attaches it to the byte and translates it between namespaces,
// so the worker, which knows only its number inside, cannot misstate it.
pid_t ReceiveSender(int link) {
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got = 0;
  while ((got = ::recvmsg(link, &message, 0)) < 0 && errno == EINTR) {
  }
  if (got != 1) return -1;
  for (cmsghdr* part = CMSG_FIRSTHDR(&message); part != nullptr; part = CMSG_NXTHDR(&message, part))
    if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_CREDENTIALS) {
      ucred sender{};
      std::memcpy(&sender, CMSG_DATA(part), sizeof sender);
      return sender.pid;
    }
  return -1;
}

// Ends this process as a process with that wait status ended.
[[noreturn]] void EndAs(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    ::signal(signal, SIG_DFL);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : BROKEN_CHAIN);
}

// The namespace's init. Returns in the worker only.
void RunInit(int link) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The worker may neither trace this process nor write into its memory.
  ::prctl(PR_SET_DUMPABLE, 0);
  // The calling process died before the line above: its end of the link is
  // closed, and nothing would end this one.
  pollfd watch{link, POLLRDHUP, 0};
  if (::poll(&watch, 1, 0) != 0 && (watch.revents & (POLLHUP | POLLRDHUP)) != 0) ::_exit(BROKEN_CHAIN);
  if (!MountOwnProc()) ::_exit(BROKEN_CHAIN);
  const pid_t worker = ::fork();
  if (worker < 0) ::_exit(BROKEN_CHAIN);
  if (worker == 0) {
    char go = 0;
    if (!SendByte(link) || !ReceiveBytes(link, &go, 1)) ::_exit(BROKEN_CHAIN);
    ::close(link);
    return;
  }
  CloseAllBut(link);
  // Orphans of the namespace come here too; each is reaped. Once the worker
  // has ended, so does every other process of the namespace.
  int workerStatus = 0;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(-1, &status, 0);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) break;
    if (done == worker) {
      workerStatus = status;
      ::kill(-1, SIGKILL);
    }
  }
  (void)!::send(link, &workerStatus, sizeof workerStatus, MSG_NOSIGNAL);
  ::_exit(0);
}

}  // namespace

void ContinueInPidNamespace(const std::function<void(pid_t worker)>& announce) {
  int link[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) != 0) ::_exit(BROKEN_CHAIN);
  const int on = 1;
  if (::setsockopt(link[0], SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) ::_exit(BROKEN_CHAIN);
  const pid_t init = ::fork();
  if (init < 0) ::_exit(BROKEN_CHAIN);
  if (init == 0) {
    ::close(link[0]);
    RunInit(link[1]);
    return;
  }
  ::close(link[1]);
  // A worker that dumps core is reported as such; this process, which ends
  // the same way, writes no core file of its own.
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  const pid_t worker = ReceiveSender(link[0]);
  if (worker <= 0) {
    WaitForEnd(init);
    ::_exit(BROKEN_CHAIN);
  }
  announce(worker);
  CloseAllBut(link[0]);
  if (!SendByte(link[0])) ::_exit(BROKEN_CHAIN);
  const int initStatus = WaitForEnd(init);
  int workerStatus = 0;
  EndAs(ReceiveBytes(link[0], &workerStatus, sizeof workerStatus) ? workerStatus : initStatus);
}

}  // namespace quarvel::external
