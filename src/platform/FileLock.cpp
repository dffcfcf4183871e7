#include "platform/FileLock.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileKind.h"

namespace quarvel::platform {
namespace {


// The path a link leads to; the name itself when it is no link or leads
// nowhere (the replacement then refuses it).
std::string Followed(const std::string& name) {
  struct stat status{};
  if (lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return name;
  char resolved[PATH_MAX];
  return realpath(name.c_str(), resolved) ? std::string(resolved) : name;
}

int OpenRetrying(const std::string& path, int flags) {
  for (;;) {
    const int fd = open(path.c_str(), flags, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int OpenLockFile(const std::string& path) {
  const int fd = OpenRetrying(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  // Another user's lock file in a shared folder is locked read-only.
  if (fd < 0 && errno == EACCES) return OpenRetrying(path, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  return fd;
}

bool StillNamed(int fd, const std::string& path) {
  struct stat open{}, named{};
  return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

bool TFileLock::Lock(int fd, const std::function<void()>& onWait) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK && errno != EINTR) return false;
  if (!waited_ && onWait) onWait();
  waited_ = true;
  while (flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

TFileLock::TFileLock(const std::string& Name, const std::function<void()>& OnWait) {
  const std::string target = Followed(Name);
  fd_ = OpenRetrying(FolderOf(target), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0 && Lock(fd_, OnWait)) return;
  if (fd_ >= 0) close(fd_);

  const std::string lockFile = FolderOf(target) + "/." + BaseNameOf(target) + ".lock";
  for (;;) {
    fd_ = OpenLockFile(lockFile);
    if (fd_ < 0) RaiseFileErrorNumber(CREATE_ERROR, Name, errno);
    if (!Lock(fd_, OnWait)) {
      const int error = errno;
      close(fd_);
      RaiseFileErrorNumber(CREATE_ERROR, Name, error);
    }
    // A lock file removed while this run waited locks nothing the next run
    // would see: take the one that now stands under the name.
    if (StillNamed(fd_, lockFile)) return;
    close(fd_);
  }
}

TFileLock::~TFileLock() { close(fd_); }

}  // namespace quarvel::platform
