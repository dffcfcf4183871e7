// What stands under a file name, and the file a write of the name lands in.
// The report files are read and replaced only when they are regular files,
// named directly or through symbolic links; anything else is refused with a
// reason naming what it is, without opening it (opening a FIFO blocks, and
// opening a device can have effects of its own).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace quarvel::platform {

struct TFileTarget {
  // The file a read or a replacement of the name acts on: the name itself,
  // or the final target of its symbolic links.
  std::string path;
  // False when nothing stands under the name.
  bool exists = false;
};

// Resolves Name. Raises std::runtime_error "<What> "<Name>". <reason>" when
// something other than a regular file stands under it, with reasons such as
// "Is a directory", "Is a named pipe" or "Is a symbolic link to a missing
// file"; What is "Cannot open file" or "Cannot create file".
TFileTarget ResolveRegularFile(const std::string& Name, const char* What);

// Opens Path (the resolved target of Name) for reading without waiting (a
// FIFO swapped in after the check would block an ordinary open) and checks
// on the open file that it is a regular one; Status receives its state.
// Raises "Cannot open file "<Name>". <reason>".
int OpenRegularFile(const std::string& Name, const std::string& Path, struct stat& Status);

// Why a file of this mode is refused ("Is a named pipe", ...), or nothing
// for a regular file.
std::optional<std::string> NotRegularReason(mode_t mode);

// The folder of a path ("." for a bare name) and its last component.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

// The first words of the file messages.
inline constexpr char OPEN_ERROR[] = "Cannot open file";
inline constexpr char CREATE_ERROR[] = "Cannot create file";

// Raises std::runtime_error "<What> "<Name>". <Reason>".
[[noreturn]] void RaiseFileError(const char* What, const std::string& Name, const std::string& Reason);
// The same with the system's text for Error (errno).
[[noreturn]] void RaiseFileErrorNumber(const char* What, const std::string& Name, int Error);

}  // namespace quarvel::platform
