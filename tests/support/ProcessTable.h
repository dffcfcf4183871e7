// The processes of this machine, as a test that looks for what a candidate
// left behind sees them: by the name a process gave itself (its command
// name, at most 15 bytes), since a process in a pid namespace of its own
// knows only its number inside it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quarvel::testing {

// The living processes (not zombies) whose command name is name.
std::vector<pid_t> ProcessesNamed(const std::string& name);

// A command name of at most 15 bytes unique to this test process and tag.
std::string MarkerName(const std::string& tag);

}  // namespace quarvel::testing
