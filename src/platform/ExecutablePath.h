// The program's own file.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::platform {

// The full path of the running program (/proc/self/exe); empty when the
// link cannot be read.
std::string ExecutablePath();

// The part of path after its last '/'.
std::string FileNameOf(std::string_view path);

}  // namespace quarvel::platform
