#include "platform/FileContents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>

#include "platform/FileKind.h"
#include "platform/FileLock.h"
#include "platform/FileReplacement.h"

namespace quarvel::platform {

bool FileExists(const std::string& Name) {
  struct stat status{};
  return stat(Name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool PathExists(const std::string& Name) {
  struct stat status{};
  return lstat(Name.c_str(), &status) == 0;
}

std::string ReadFileContents(const std::string& Name) {
  const TFileTarget target = ResolveRegularFile(Name, OPEN_ERROR);
  if (!target.exists) RaiseFileErrorNumber(OPEN_ERROR, Name, ENOENT);
  struct stat status{};
  const int fd = OpenRegularFile(Name, target.path, status);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      RaiseFileErrorNumber(OPEN_ERROR, Name, error);
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  return bytes;
}

// Under the append lock, so a run appending meanwhile either finishes first
// or starts after the deletion. Where no lock can be had, no append can
// take place either (it needs the same lock), and the file goes unlocked.
void DeleteFile(const std::string& Name) {
  std::optional<TFileLock> lock;
  try {
    lock.emplace(Name, nullptr);
  } catch (const std::runtime_error&) {
  }
  if (unlink(Name.c_str()) != 0) RaiseFileErrorNumber("Cannot delete file", Name, errno);
}

void ReplaceFileContents(const std::string& Name, std::string_view Bytes) {
  TFileReplacement file(Name, TOldContents::Discard);
  file.Write(Bytes);
  file.Commit();
}

}  // namespace quarvel::platform
