// A child's work in a pid namespace of its own. The namespace's first
// process (its init) is the program's own code and never runs a candidate's:
// it forks the worker, which runs the work, and once the worker has ended it
// ends every other process of the namespace. When the init dies, for
// whatever reason, the kernel ends every process of the namespace, so
// nothing a candidate started survives the program; and from inside the
// namespace no process outside it can be named, so none can be signalled.
#pragma once

#include <sys/types.h>

#include <functional>

namespace quarvel::external {

// Call in a child that has just unshared its pid namespace. Returns in the
// worker only; announce(worker) runs first, in the calling process, with the
// worker's process id as the calling process (and so its parent) sees it,
// and the worker waits for it. The calling process itself never returns: it
// holds nothing open but its link to the namespace and release, and ends as
// the worker ended (the same exit code, or the same signal) once release,
// the read end of a pipe, reads its end: until then the ended worker stays
// in the process table, so that its parent can still read its processor
// time as it reads the worker's last reports.
void ContinueInPidNamespace(const std::function<void(pid_t worker)>& announce, int release);

}  // namespace quarvel::external
