/*
 * Turns a library file into a sealed in-memory copy reached through a descriptor path, so later
 * changes to the file on disk do not alter it. Read takes the bytes once, then seals and hashes
 * that same buffer, so the hash describes the copy. The image owns the descriptor until its
 * destructor closes it.
 */
#include "external/LibraryImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "external/ChildProcess.h"
#include "external/LoadError.h"
#include "external/SharedObjectFile.h"
#include "platform/FileContents.h"
#include "platform/Sha256.h"

namespace quarvel::external {
namespace {

// Above the standard streams and the children's report pipe, which a
// child moves to descriptor 3.
constexpr int LOWEST_IMAGE_FD = 10;

[[noreturn]] void RaiseUnreadable(const std::string& path, const std::string& reason) {
  throw TLoadError(TLoadErrorKind::FileUnreadable, "cannot load candidate " + Quoted(path) + ": " + reason);
}

// A sealed in-memory file holding bytes: neither this process nor any other
// can write, grow or shrink it, nor lift the seals.
int SealedCopy(const std::string& path, const std::string& bytes) {
  const int created = ::memfd_create("quarvel-candidate", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (created < 0) RaiseUnreadable(path, std::string("no in-memory copy: ") + std::strerror(errno));
  // The first descriptor gets the lowest free number, which could be 3; the duplicate gets the
  // first free one from 10 up.
  const int fd = ::fcntl(created, F_DUPFD_CLOEXEC, LOWEST_IMAGE_FD);
  ::close(created);
  if (fd < 0) RaiseUnreadable(path, std::string("no in-memory copy: ") + std::strerror(errno));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, because close may overwrite errno before the message is built.
      const int error = errno;
      ::close(fd);
      RaiseUnreadable(path, std::string("no in-memory copy: ") + std::strerror(error));
    }
    written += static_cast<std::size_t>(n);
  }
  // Sealing has to follow the writes, which F_SEAL_WRITE would refuse; F_SEAL_SEAL then fixes the
  // set of seals.
  if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    const int error = errno;
    ::close(fd);
    RaiseUnreadable(path, std::string("the in-memory copy cannot be sealed: ") + std::strerror(error));
  }
  return fd;
}

}  // namespace

std::shared_ptr<const TLibraryImage> TLibraryImage::Read(const std::string& path) {
  CheckSharedObjectFile(path);
  std::string bytes;
  try {
    bytes = platform::ReadFileContents(path);
  } catch (const std::exception& error) {
    RaiseUnreadable(path, error.what());
  }
  const int fd = SealedCopy(path, bytes);
  KeepInChildren(fd);
  return std::shared_ptr<const TLibraryImage>(new TLibraryImage(fd, platform::Sha256Hex(bytes)));
}

TLibraryImage::~TLibraryImage() {
  StopKeepingInChildren(fd_);
  ::close(fd_);
}

// The path resolves in whichever process opens it, so a child must hold the image under the same
// descriptor number.
std::string TLibraryImage::LoadPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

}  // namespace quarvel::external
