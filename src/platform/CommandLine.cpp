/*
 * Reads /proc/self/cmdline whole, cuts it at each NUL and drops the first piece; a file that
 * cannot be opened reads as empty and so gives no arguments.
 */
#include "platform/CommandLine.h"

#include <fstream>
#include <iterator>

namespace quarvel::platform {

// /proc/self/cmdline holds the arguments as NUL-terminated strings, the
// program's name first.
std::vector<std::string> CommandLineArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    arguments.push_back(bytes.substr(start, end - start));
    // Stepping just past the NUL keeps an empty argument as an empty string.
    start = end + 1;
  }
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

}  // namespace quarvel::platform
