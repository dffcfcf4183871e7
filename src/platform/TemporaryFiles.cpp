/*
 * Creates temporary files under names that carry the creating process's id, and later deletes
 * those whose process is gone. Both functions build the name from TemporaryPrefix, so a change to
 * the form must be matched in OwnerOf. A process-wide counter keeps names from concurrent threads
 * apart.
 */
#include "platform/TemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <memory>

#include "platform/FileKind.h"

namespace quarvel::platform {
namespace {

constexpr int TEMPORARY_NAME_ATTEMPTS = 100;
constexpr char TEMPORARY_INFIX[] = ".new-";

std::string TemporaryPrefix(const std::string& target) { return "." + BaseNameOf(target) + TEMPORARY_INFIX; }

// The process id in "<pid>-<number>", or 0 when the rest is not of that form.
pid_t OwnerOf(const std::string& rest) {
  // For "4711-3" the dash is at 4 and the result is 4711; "-3" and "4711-" are refused here.
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  // Parsing must stop exactly at the dash, so "47x-3" is refused.
  if (error != std::errc() || end != rest.data() + dash || pid <= 0) return 0;
  for (std::size_t i = dash + 1; i < rest.size(); ++i)
    if (rest[i] < '0' || rest[i] > '9') return 0;
  return pid;
}

// Signal 0 only checks for existence. A process that may not be signalled gives EPERM, not ESRCH,
// and so counts as running.
bool ProcessIsGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

int CreateTemporaryFor(const std::string& Target, std::string& Name, mode_t Mode) {
  static std::atomic<unsigned> sequence{0};
  const std::string stem = FolderOf(Target) + "/" + TemporaryPrefix(Target) + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
    Name = stem + std::to_string(sequence++);
    const int fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
    // Only a name already taken is worth another number; other failures return at once with open's
    // errno.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void RemoveStaleTemporaries(const std::string& Target) {
  const std::string folder = FolderOf(Target);
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
  if (!listing) return;
  const std::string prefix = TemporaryPrefix(Target);
  const int folderFd = dirfd(listing.get());
  while (const dirent* entry = readdir(listing.get())) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const pid_t owner = OwnerOf(name.substr(prefix.size()));
    if (owner == 0 || !ProcessIsGone(owner)) continue;
    struct stat status{};
    // Links, folders and other entries that are not regular files are left alone, even when their
    // name matches.
    if (fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) continue;
    unlinkat(folderFd, name.c_str(), 0);
  }
}

}  // namespace quarvel::platform
