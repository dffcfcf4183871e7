#include "external/Namespaces.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "external/Descendants.h"

namespace quarvel::external {
namespace {

std::mutex missingGuard;
TNamespaceSet missingSeen = 0;

// Everything read-only (what the library needs it reads, from the sealed
// copy or the system's files), private and empty file systems in memory
// where programs put their scratch files and POSIX shared memory: nothing a
// child writes reaches the disk or outlives it.
bool PrivateView() {
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  mount_attr readOnly{};
  readOnly.attr_set = MOUNT_ATTR_RDONLY;
  if (::mount_setattr(AT_FDCWD, "/", AT_RECURSIVE, &readOnly, sizeof readOnly) != 0) return false;
  const std::string options = "size=" + std::to_string(PRIVATE_TMP_BYTES) + ",mode=1777";
  for (const char* scratch : {"/tmp", "/dev/shm"}) {
    if (::access(scratch, F_OK) != 0) continue;
    if (::mount("tmpfs", scratch, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) return false;
  }
  return true;
}

bool ExitedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Runs in a child of its own: asks for every namespace as a candidate's
// child does, and for a pid namespace whose first process mounts its /proc.
// Reports the namespaces missing over fd.
[[noreturn]] void Probe(int fd) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  TNamespaceSet missing = EnterNamespaces(EVERY_NAMESPACE);
  if (Holds(missing, TNamespace::Mount) || ::unshare(CLONE_NEWPID) != 0) {
    missing |= static_cast<uint32_t>(TNamespace::Pid);
  } else {
    const pid_t first = ::fork();
    if (first == 0) ::_exit(MountOwnProc() ? 0 : 1);
    if (first < 0 || !ExitedWell(WaitForEnd(first))) missing |= static_cast<uint32_t>(TNamespace::Pid);
  }
  (void)!::write(fd, &missing, sizeof missing);
  ::_exit(0);
}

TNamespaceSet ProbeNamespaces() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return 0;
  const pid_t probe = ::fork();
  if (probe == 0) {
    ::close(fds[0]);
    Probe(fds[1]);
  }
  ::close(fds[1]);
  TNamespaceSet missing = EVERY_NAMESPACE;
  if (probe > 0) {
    TNamespaceSet found = 0;
    ssize_t got = 0;
    while ((got = ::read(fds[0], &found, sizeof found)) < 0 && errno == EINTR) {
    }
    if (got == sizeof found) missing = found & EVERY_NAMESPACE;
    WaitForEnd(probe);
  }
  ::close(fds[0]);
  return EVERY_NAMESPACE & ~missing;
}

}  // namespace

std::vector<std::string> NamespaceNames(TNamespaceSet set) {
  static constexpr std::pair<TNamespace, const char*> NAMES[] = {
      {TNamespace::User, "user"}, {TNamespace::Pid, "pid"},     {TNamespace::Network, "network"},
      {TNamespace::Ipc, "ipc"},   {TNamespace::Mount, "mount"},
  };
  std::vector<std::string> names;
  for (const auto& [kind, name] : NAMES)
    if (Holds(set, kind)) names.emplace_back(name);
  return names;
}

TNamespaceSet GrantedNamespaces() {
  static const TNamespaceSet granted = [] {
    const TNamespaceSet found = ProbeNamespaces();
    NoteMissingNamespaces(EVERY_NAMESPACE & ~found);
    return found;
  }();
  return granted;
}

TNamespaceSet EnterNamespaces(TNamespaceSet wanted) {
  TNamespaceSet missing = 0;
  const auto enter = [&](TNamespace kind, int flag) {
    if (Holds(wanted, kind) && ::unshare(flag) != 0) missing |= static_cast<uint32_t>(kind);
  };
  // The user namespace first: it gives the rights the others need.
  enter(TNamespace::User, CLONE_NEWUSER);
  enter(TNamespace::Network, CLONE_NEWNET);
  enter(TNamespace::Ipc, CLONE_NEWIPC);
  enter(TNamespace::Mount, CLONE_NEWNS);
  if (Holds(wanted, TNamespace::Mount) && !Holds(missing, TNamespace::Mount) && !PrivateView())
    missing |= static_cast<uint32_t>(TNamespace::Mount);
  return missing;
}

bool MountOwnProc() {
  return ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
}

void GiveUpNamespaceRights() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  (void)::syscall(SYS_capset, &header, none);
}

void NoteMissingNamespaces(TNamespaceSet missing) {
  const std::lock_guard lock(missingGuard);
  missingSeen |= missing & EVERY_NAMESPACE;
}

std::vector<std::string> MissingNamespaces() {
  const std::lock_guard lock(missingGuard);
  return NamespaceNames(missingSeen);
}

}  // namespace quarvel::external
