// The processes a candidate may leave behind: children it forked, and their
// children, which a process that ends hands to the nearest ancestor that
// asked to adopt them (a subreaper), so a double fork and setsid cannot take
// them out of reach.
#pragma once

#include <sys/types.h>

#include <optional>
#include <vector>

namespace quarvel::external {

// Makes the calling process the adopter of its descendants' orphans.
void AdoptOrphans();

// The children of the calling process, as the process table lists them now.
std::vector<pid_t> OwnChildren();

// Waits for the child pid to end (through interruptions); its wait status.
int WaitForEnd(pid_t pid);

// Whether every thread of process pid is stopped (by SIGSTOP); none when
// the process has ended.
std::optional<bool> AllThreadsStopped(pid_t pid);

// Kills every child of the calling process not in keep, and waits for each;
// repeats until none is left, since each one killed may hand its own
// children over. Returns the number killed.
int EndChildren(const std::vector<pid_t>& keep = {});

}  // namespace quarvel::external
