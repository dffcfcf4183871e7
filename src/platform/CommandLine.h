// The program's command line as the kernel passed it.
#pragma once

#include <string>
#include <vector>

namespace quarvel::platform {

// Every argument after the program's name, as given (none when the command
// line cannot be read).
std::vector<std::string> CommandLineArguments();

}  // namespace quarvel::platform
