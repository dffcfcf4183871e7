// What confines a loaded candidate's child, in the manner of the judges of
// programming contests: limits set before the library is loaded, and, once
// it is loaded and before its first call, a system-call filter that lets the
// candidate compute, allocate memory and start threads, and nothing else.
//
// Not allowed after the filter: opening, creating, renaming or removing
// files; sockets; new processes; signals to any other process; tracing;
// shared memory; mappings that are or become executable. A call the filter
// refuses ends the child with a report naming the call ("made the system
// call openat, which a candidate may not make").
#pragma once

#include <cstdint>

namespace quarvel::external {

// The memory a candidate's child may allocate by default, in bytes (its
// private writable memory, RLIMIT_DATA, the part it inherits from the
// program included): room for the sweep's largest texts several times
// over. Reservations that cannot be written (the fuzz's far placements
// reserve several GiB a worker) do not count. Builds with the address
// sanitizer set none: its shadow memory alone is larger.
inline constexpr uint64_t DEFAULT_MEMORY_LIMIT = uint64_t{16} << 30;
// The largest file a candidate's child may write: a constructor's file
// (written before the filter) cannot fill the disk.
inline constexpr uint64_t FILE_SIZE_LIMIT = uint64_t{1} << 20;
// The most processes and threads a candidate's child may have at once, all
// of the user's processes in its user namespace counted (and so only where
// it has one, and not for the superuser, whom the kernel does not count):
// room for the fuzz's most workers, and a bound on a constructor's forks.
inline constexpr uint64_t PROCESS_LIMIT = 8192;

// The memory limit of the children started from now on; DEFAULT_MEMORY_LIMIT
// until set.
void SetMemoryLimit(uint64_t bytes);
uint64_t MemoryLimit();
// Whether a child's memory is limited at all (not in the sanitized build).
bool MemoryLimited();

// In the child, before the library is loaded: the resource limits; the
// process count only with ownUsers (a user namespace of its own). The file
// size is limited only while the library's start-up code runs.
void LimitResources(bool ownUsers);

// The end of that file-size limit, once the library is loaded.
void EndStartUpFileLimit();

// In the child, after the library is loaded and before its first call:
// ends every process the library's start-up code started, then installs the
// filter. reportFd is the child's report pipe, where a refused call is
// reported; with none (-1) a refused call kills the process (SIGSYS).
// Throws std::runtime_error when the filter cannot be installed, so no
// candidate runs unconfined.
void EnterSandbox(int reportFd);

// Whether this process runs under the filter: what it may no longer do
// itself (list /proc to end its descendants) it leaves to its parent.
bool Sandboxed();

// Fills what the filter's handler needs before any child starts: the names
// of the system calls.
void PrepareSandbox();

}  // namespace quarvel::external
