/*
 * Builds the new contents in a temporary file and swaps it in by a rename. The constructor checks
 * the target and opens the descriptors, ReadOld and Write may then alternate freely, and Commit
 * finishes; without Commit the destructor drops the temporary and leaves the target alone. A
 * descriptor of -1 means closed, so Discard can run again after an error has already cleaned up.
 */
#include "platform/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/TemporaryFiles.h"

namespace quarvel::platform {
namespace {

constexpr std::size_t READ_PIECE = 1 << 16;
constexpr mode_t OWNER_ONLY = 0600;
constexpr mode_t NEW_FILE_MODE = 0666;

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Owner and group where the process may set them (the superuser always; an
// owner may still pass the group on), then the mode, which a change of owner
// may have cleared bits of.
bool TakeOverOwnerAndMode(int fd, const struct stat& old) {
  // An owner of -1 means unchanged, so the group can still be passed on when the first call is
  // refused. Only a failing fchmod makes the result false.
  if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  return fchmod(fd, old.st_mode & 07777) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked; the rest goes into the next round.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

TFileReplacement::TFileReplacement(const std::string& Name, TOldContents Old)
    : name_(Name), target_(ResolveRegularFile(Name, Old == TOldContents::Read ? OPEN_ERROR : CREATE_ERROR)) {
  try {
    Prepare(Old);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the descriptors and the temporary are
    // released here.
    Discard();
    throw;
  }
}

void TFileReplacement::Prepare(TOldContents Old) {
  if (target_.exists) {
    struct stat status{};
    if (Old == TOldContents::Read) {
      oldFd_ = OpenRegularFile(name_, target_.path, status);
    } else if (stat(target_.path.c_str(), &status) != 0) {
      RaiseCreateError(errno);
    }
    // A rename needs write permission on the folder, not on the file, so a read-only file has to
    // be refused explicitly.
    if (faccessat(AT_FDCWD, target_.path.c_str(), W_OK, AT_EACCESS) != 0) RaiseCreateError(errno);
    if (status.st_nlink > 1)
      RaiseFileError(CREATE_ERROR, name_,
                     "Has " + std::to_string(status.st_nlink) +
                         " hard links, which a replacement would split into different files");
  }
  RemoveStaleTemporaries(target_.path);
  // An existing file's contents are written into a file only its owner may
  // read, which gets the old owner and mode before the first byte; a new
  // file gets the mode any new file gets.
  newFd_ = CreateTemporaryFor(target_.path, temporary_, target_.exists ? OWNER_ONLY : NEW_FILE_MODE);
  if (newFd_ < 0) RaiseCreateError(errno);
  if (target_.exists) {
    struct stat old{};
    if (stat(target_.path.c_str(), &old) != 0 || !TakeOverOwnerAndMode(newFd_, old)) RaiseCreateError(errno);
  }
}

TFileReplacement::~TFileReplacement() { Discard(); }

void TFileReplacement::Discard() {
  if (oldFd_ >= 0) close(oldFd_);
  oldFd_ = -1;
  if (newFd_ >= 0) {
    close(newFd_);
    unlink(temporary_.c_str());
  }
  newFd_ = -1;
}

// The error number comes in by value, so the close and unlink in Discard cannot change the reason
// reported.
void TFileReplacement::RaiseCreateError(int error) {
  Discard();
  RaiseFileErrorNumber(CREATE_ERROR, name_, error);
}

std::string_view TFileReplacement::ReadOld() {
  if (oldFd_ < 0) return {};
  buffer_.resize(READ_PIECE);
  for (;;) {
    const ssize_t count = read(oldFd_, buffer_.data(), buffer_.size());
    if (count >= 0) return std::string_view(buffer_.data(), static_cast<std::size_t>(count));
    if (errno != EINTR) RaiseFileErrorNumber(OPEN_ERROR, name_, errno);
  }
}

void TFileReplacement::Write(std::string_view Bytes) {
  if (!WriteAll(newFd_, Bytes)) RaiseCreateError(errno);
}

void TFileReplacement::Commit() {
  struct stat old{};
  // Owner and mode are read again because they may have changed during the writing; a target that
  // has vanished meanwhile skips this step.
  if (target_.exists && stat(target_.path.c_str(), &old) == 0 && !TakeOverOwnerAndMode(newFd_, old))
    RaiseCreateError(errno);
  // The data has to reach the disk before the rename, or a crash could leave the name on
  // incomplete contents.
  if (fsync(newFd_) != 0) RaiseCreateError(errno);
  const int fd = newFd_;
  // Cleared first, so that the destructor neither closes the descriptor twice nor unlinks the
  // temporary name after the rename.
  newFd_ = -1;
  if (close(fd) != 0 || rename(temporary_.c_str(), target_.path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary_.c_str());
    RaiseFileErrorNumber(CREATE_ERROR, name_, error);
  }
  SyncFolder(FolderOf(target_.path));
}

void CheckReplaceable(const std::string& Name, TOldContents Old) { const TFileReplacement probe(Name, Old); }

}  // namespace quarvel::platform
