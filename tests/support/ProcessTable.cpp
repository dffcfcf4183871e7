/*
 * Looks processes up in /proc by command name and builds names to look for, so a process that
 * takes a MarkerName result can be found again with ProcessesNamed.
 */
#include "support/ProcessTable.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <memory>

namespace quarvel::testing {

std::vector<pid_t> ProcessesNamed(const std::string& name) {
  std::vector<pid_t> found;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir("/proc"), ::closedir);
  if (!listing) return found;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string pid = entry->d_name;
    // Only entries made of digits are processes; others, such as meminfo, are skipped.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string comm, state;
    std::ifstream(("/proc/" + pid + "/comm").c_str()) >> comm;
    if (comm != name) continue;
    // The state follows the name in stat; a zombie (Z) or dead (X) one is gone.
    std::ifstream stat(("/proc/" + pid + "/stat").c_str());
    std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // A name may itself hold a parenthesis, so the last one ends it: in "7 (a) b) S 1" the state S
    // is two places further on.
    const std::size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X'))
      continue;
    found.push_back(static_cast<pid_t>(std::stol(pid)));
  }
  return found;
}

std::string MarkerName(const std::string& tag) {
  return (tag + std::to_string(::getpid())).substr(0, 15);
}

}  // namespace quarvel::testing
