/*
 * Decides whether a name leads to a regular file and turns every refusal into an exception that
 * names the reason. ResolveRegularFile inspects the name without opening it and yields the path to
 * act on; OpenRegularFile then opens that path and checks the descriptor again, since the file can
 * change in between. Messages carry the caller's name, not the resolved path.
 */
#include "platform/FileKind.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quarvel::platform {
namespace {

struct TKindReason {
  mode_t kind;
  const char* reason;
};

// Each reason must start with "Is ", because WithoutIs cuts exactly three characters to build the
// symbolic link message.
constexpr TKindReason KIND_REASONS[] = {
    {S_IFDIR, "Is a directory"},
    {S_IFIFO, "Is a named pipe"},
    {S_IFCHR, "Is a character device"},
    {S_IFBLK, "Is a block device"},
    {S_IFSOCK, "Is a socket"},
};

// "Is a named pipe" as "a named pipe", for "Is a symbolic link to ...".
std::string WithoutIs(const std::string& reason) { return reason.substr(3); }

}  // namespace

std::optional<std::string> NotRegularReason(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  for (const TKindReason& row : KIND_REASONS)
    if ((mode & S_IFMT) == row.kind) return std::string(row.reason);
  return std::string("Is a special file");
}

void RaiseFileError(const char* What, const std::string& Name, const std::string& Reason) {
  throw std::runtime_error(std::string(What) + " \"" + Name + "\". " + Reason);
}

void RaiseFileErrorNumber(const char* What, const std::string& Name, int Error) {
  RaiseFileError(What, Name, std::strerror(Error));
}

TFileTarget ResolveRegularFile(const std::string& Name, const char* What) {
  struct stat link{};
  if (lstat(Name.c_str(), &link) != 0) {
    // A missing name is no error here: the caller sees exists false and decides.
    if (errno == ENOENT) return {Name, false};
    RaiseFileErrorNumber(What, Name, errno);
  }
  if (!S_ISLNK(link.st_mode)) {
    if (const auto reason = NotRegularReason(link.st_mode)) RaiseFileError(What, Name, *reason);
    return {Name, true};
  }

  struct stat target{};
  if (stat(Name.c_str(), &target) != 0) {
    if (errno == ENOENT) RaiseFileError(What, Name, "Is a symbolic link to a missing file");
    RaiseFileErrorNumber(What, Name, errno);
  }
  if (const auto reason = NotRegularReason(target.st_mode))
    RaiseFileError(What, Name, "Is a symbolic link to " + WithoutIs(*reason));
  char resolved[PATH_MAX];
  // The final target's path lets a replacement land on the file itself and leave the link
  // standing.
  if (realpath(Name.c_str(), resolved) == nullptr) RaiseFileErrorNumber(What, Name, errno);
  return {resolved, true};
}

int OpenRegularFile(const std::string& Name, const std::string& Path, struct stat& Status) {
  const char* const what = OPEN_ERROR;
  const int fd = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) RaiseFileErrorNumber(what, Name, errno);
  if (fstat(fd, &Status) != 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    close(fd);
    RaiseFileErrorNumber(what, Name, error);
  }
  if (const auto reason = NotRegularReason(Status.st_mode)) {
    close(fd);
    RaiseFileError(what, Name, *reason);
  }
  // O_NONBLOCK was needed only for the open; clearing it gives the caller an ordinary blocking
  // descriptor, which the caller must close.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // A slash at position 0 is the root itself: "/a" gives "/", where the substring would be empty.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace quarvel::platform
