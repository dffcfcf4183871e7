// Replacing a regular file by new contents written piece by piece: the new
// contents go to a temporary file beside the target, which is renamed over
// it once complete, so the file holds either its old or its new contents
// whatever happens (an error, a full disk, the program being killed). The
// old contents can be read piece by piece meanwhile, so a file of any size
// is carried over without being held in memory.
//
// Only a regular file is read or replaced, directly or through symbolic
// links (then the link's target is replaced, never the link). A file the
// process may not write, or one with several hard links (a replacement would
// split its names into different files), is refused. The replacement keeps
// the old file's mode, and its owner and group where the process may set
// them.
#pragma once

#include <string>
#include <string_view>

#include "platform/FileKind.h"

namespace quarvel::platform {

enum class TOldContents { Read, Discard };

class TFileReplacement {
 public:
  // Checks Name and creates the temporary file; removes temporary files of
  // the target left by runs that no longer run. Raises std::runtime_error
  // "Cannot open file "<Name>". <reason>" when the old contents are to be
  // read and cannot be, and "Cannot create file "<Name>". <reason>" when the
  // file cannot be replaced.
  TFileReplacement(const std::string& Name, TOldContents Old);
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // The file that will be replaced (the target of a symbolic link).
  const std::string& TargetPath() const { return target_.path; }
  bool OldFileExists() const { return target_.exists; }

  // The next piece of the old contents (valid until the next call); empty
  // at the end, and always empty for a missing file or TOldContents::Discard.
  std::string_view ReadOld();
  // Appends Bytes to the new contents.
  void Write(std::string_view Bytes);
  // Makes the new contents the file's: owner, group and mode of the old
  // file, flushed to the disk, renamed over the target.
  void Commit();

 private:
  // The checks and the temporary file of the constructor.
  void Prepare(TOldContents Old);
  // Closes both files and removes the temporary one.
  void Discard();
  [[noreturn]] void RaiseCreateError(int error);

  std::string name_;
  TFileTarget target_;
  int oldFd_ = -1;
  int newFd_ = -1;
  std::string temporary_;
  std::string buffer_;
};

// Whether Name could be replaced now (and its old contents read, for
// TOldContents::Read): raises the error a replacement would raise, and
// leaves everything as it was.
void CheckReplaceable(const std::string& Name, TOldContents Old = TOldContents::Read);

}  // namespace quarvel::platform
