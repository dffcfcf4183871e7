#include "external/PidNamespace.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <cstring>

#include "external/Descendants.h"
#include "external/Namespaces.h"

namespace quarvel::external {
namespace {

// The exit code of a process of the chain that could not do its part.
constexpr int BROKEN_CHAIN = 125;

// Closes every descriptor but keep (ascending, each 0 or more).
void CloseAllBut(std::initializer_list<int> keep) {
  unsigned next = 0;
  for (const int fd : keep) {
    if (static_cast<unsigned>(fd) > next) ::close_range(next, static_cast<unsigned>(fd) - 1, 0);
    next = static_cast<unsigned>(fd) + 1;
  }
  ::close_range(next, ~0u, 0);
}

// The wait status waitpid would give for a child's end as waitid tells it.
int WaitStatusOf(const siginfo_t& ended) {
  if (ended.si_code == CLD_EXITED) return (ended.si_status & 0xff) << 8;
  return (ended.si_status & 0x7f) | (ended.si_code == CLD_DUMPED ? 0x80 : 0);
}

// Reads until the writer closes its end.
void WaitForEndOf(int fd) {
  char byte = 0;
  ssize_t got = 0;
  while ((got = ::read(fd, &byte, 1)) > 0 || (got < 0 && errno == EINTR)) {
  }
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
  CloseAllBut({link});
  // The worker's end, left in the process table (its processor time stays
  // readable) until this process ends; then every other process of the
  // namespace ends too. Orphans that come here meanwhile are left as they
  // end: the namespace's end takes them all.
  ::signal(SIGCHLD, SIG_DFL);
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(worker), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  ::kill(-1, SIGKILL);
  const int workerStatus = WaitStatusOf(ended);
  (void)!::send(link, &workerStatus, sizeof workerStatus, MSG_NOSIGNAL);
  // The calling process closes the link once its parent no longer needs
  // the worker.
  WaitForEndOf(link);
  ::_exit(0);
}

}  // namespace

void ContinueInPidNamespace(const std::function<void(pid_t worker)>& announce, int release) {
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
  if (link[0] < release)
    CloseAllBut({link[0], release});
  else
    CloseAllBut({release, link[0]});
  if (!SendByte(link[0])) ::_exit(BROKEN_CHAIN);
  int workerStatus = 0;
  const bool told = ReceiveBytes(link[0], &workerStatus, sizeof workerStatus);
  WaitForEndOf(release);
  ::close(link[0]);
  const int initStatus = WaitForEnd(init);
  EndAs(told ? workerStatus : initStatus);
}

}  // namespace quarvel::external
