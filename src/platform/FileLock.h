// An exclusive lock that serialises the runs appending to one file, across
// processes: flock on the folder that holds the file, so no lock file is
// left anywhere. Where the folder cannot be locked (a network file system
// locks only files open for writing), a hidden lock file beside the file
// (".<name>.lock") is locked instead; it then stays in the folder. A
// symbolic link is followed first, so that every name of one file shares
// its lock.
#pragma once

#include <functional>
#include <string>

namespace quarvel::platform {

class TFileLock {
 public:
  // Takes the lock of Name, waiting for as long as another process holds
  // it; OnWait runs once before waiting, so the user can be told. Raises
  // std::runtime_error "Cannot create file "<Name>". <reason>" when neither
  // the folder nor a lock file can be locked.
  TFileLock(const std::string& Name, const std::function<void()>& OnWait);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // Whether the lock was held by another process when asked for.
  bool Waited() const { return waited_; }

 private:
  // Locks Fd, waiting when it is held; false with errno set when the file
  // system cannot lock it.
  bool Lock(int fd, const std::function<void()>& onWait);

  int fd_ = -1;
  bool waited_ = false;
};

}  // namespace quarvel::platform
