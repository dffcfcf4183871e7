#include "platform/FileContents.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quarvel::platform {
namespace {

constexpr int TEMPORARY_NAME_ATTEMPTS = 100;

[[noreturn]] void RaiseFileError(const char* what, const std::string& name, int error) {
  throw std::runtime_error(std::string(what) + " \"" + name + "\". " + std::strerror(error));
}

// The file a write of Name lands in: the target of a symbolic link.
std::string WriteTarget(const std::string& name) {
  struct stat link{};
  if (lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return name;
  char resolved[PATH_MAX];
  if (realpath(name.c_str(), resolved) == nullptr) return name;
  return resolved;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a new hidden file next to Target; its name is returned in Name.
int CreateTemporaryBeside(const std::string& target, std::string& name) {
  static std::atomic<unsigned> sequence{0};
  const std::string stem = FolderOf(target) + "/." + BaseNameOf(target) + ".new-" + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
    name = stem + std::to_string(sequence++);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool FileExists(const std::string& Name) {
  struct stat status{};
  return stat(Name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool PathExists(const std::string& Name) {
  struct stat status{};
  return lstat(Name.c_str(), &status) == 0;
}

bool DeleteFile(const std::string& Name) { return unlink(Name.c_str()) == 0; }

std::string ReadFileContents(const std::string& Name) {
  const int fd = open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseFileError("Cannot open file", Name, errno);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      RaiseFileError("Cannot open file", Name, error);
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  return bytes;
}

void ReplaceFileContents(const std::string& Name, std::string_view Bytes) {
  const std::string target = WriteTarget(Name);
  std::string temporary;
  const int fd = CreateTemporaryBeside(target, temporary);
  if (fd < 0) RaiseFileError("Cannot create file", Name, errno);

  struct stat old{};
  bool written = WriteAll(fd, Bytes);
  if (written && stat(target.c_str(), &old) == 0) written = fchmod(fd, old.st_mode & 07777) == 0;
  if (written) written = fsync(fd) == 0;
  int error = written ? 0 : errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && rename(temporary.c_str(), target.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(temporary.c_str());
    RaiseFileError("Cannot create file", Name, error);
  }
  SyncFolder(FolderOf(target));
}

}  // namespace quarvel::platform
