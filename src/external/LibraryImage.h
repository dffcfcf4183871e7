// A candidate library as the program read it, once: its bytes in a sealed
// in-memory file that no one can change any more, which every child of the
// run loads. Whatever happens to the path afterwards (the file rewritten,
// another renamed over it, by the candidate itself or anyone else), the code
// that runs is the code that was checked, timed and hashed.
#pragma once

#include <memory>
#include <string>

namespace quarvel::external {

class TLibraryImage {
 public:
  // Reads the file at path. Throws TLoadError with the file's problem
  // (FileUnreadable, NotSharedObject, WrongArchitecture), naming path.
  static std::shared_ptr<const TLibraryImage> Read(const std::string& path);
  ~TLibraryImage();
  TLibraryImage(const TLibraryImage&) = delete;
  TLibraryImage& operator=(const TLibraryImage&) = delete;

  // The copy as a path this process and its children can open and load:
  // "/proc/self/fd/N".
  std::string LoadPath() const;
  // The SHA-256 hash of the bytes read, in lower-case hexadecimal.
  const std::string& Sha256() const { return sha256_; }

 private:
  TLibraryImage(int fd, std::string sha256) : fd_(fd), sha256_(std::move(sha256)) {}
  int fd_;
  std::string sha256_;
};

}  // namespace quarvel::external
