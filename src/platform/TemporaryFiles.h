// The temporary files a replacement writes before it renames them over the
// target: ".<target>.new-<process id>-<number>" in the target's folder, so
// that a later run recognises the ones left by a run that was killed.
#pragma once

#include <sys/types.h>

#include <string>

namespace quarvel::platform {

// Creates a new temporary file for Target, open for writing, with the
// permission bits Mode (less the umask) from its first moment, so contents
// meant for fewer readers are never readable by more while they are
// written; its name is returned in Name. Returns -1 with errno set when it
// cannot be created.
int CreateTemporaryFor(const std::string& Target, std::string& Name, mode_t Mode);

// Removes the temporary files of Target whose process no longer runs.
void RemoveStaleTemporaries(const std::string& Target);

}  // namespace quarvel::platform
