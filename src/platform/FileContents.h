// Whole-file replacements and deletions for the report files. A replacement
// writes the new contents to a temporary file in the same folder and renames
// it over the old file, so the file holds either its old or its new
// contents, whatever happens during the write (an error, a full disk, the
// program being killed); see FileReplacement.h for what is refused.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::platform {

// True when a regular file stands under Name, directly or through symbolic
// links (a folder, a FIFO or a device is no file here).
bool FileExists(const std::string& Name);

// True when anything (a file, a folder, a link) exists under Name.
bool PathExists(const std::string& Name);

// The bytes of Name, a regular file or a symbolic link to one. Raises
// std::runtime_error "Cannot open file "<Name>". <reason>" when it cannot be
// read or is something else (a folder, a FIFO, a device), without waiting.
std::string ReadFileContents(const std::string& Name);

// Removes Name, waiting for a run that is appending to it. Raises std::runtime_error
// "Cannot delete file "<Name>". <reason>" when it cannot be removed.
void DeleteFile(const std::string& Name);

// Makes Bytes the contents of Name (creating it when missing; a symbolic
// link is followed and its target replaced). Raises std::runtime_error
// "Cannot create file "<Name>". <reason>" when the new contents cannot be
// written; the old file is then left as it was.
void ReplaceFileContents(const std::string& Name, std::string_view Bytes);

}  // namespace quarvel::platform
