#include "external/Descendants.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace quarvel::external {
namespace {

// The parent in /proc/<pid>/stat: the second field after the command name,
// which ends at the last ')' since the name itself may hold one.
pid_t ParentOf(const std::string& pid) {
  std::FILE* file = std::fopen(("/proc/" + pid + "/stat").c_str(), "re");
  if (file == nullptr) return 0;
  char line[512];
  const std::size_t size = std::fread(line, 1, sizeof line, file);
  std::fclose(file);
  const std::string_view text(line, size);
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos || close + 4 >= text.size()) return 0;
  const std::string_view rest = text.substr(close + 4);  // ") S " then the parent
  pid_t parent = 0;
  std::from_chars(rest.data(), rest.data() + rest.size(), parent);
  return parent;
}

bool IsNumber(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

}  // namespace

int WaitForEnd(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void AdoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::vector<pid_t> OwnChildren() {
  std::vector<pid_t> children;
  const pid_t self = ::getpid();
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir("/proc"), ::closedir);
  if (!listing) return children;
  while (const dirent* entry = ::readdir(listing.get())) {
    if (!IsNumber(entry->d_name)) continue;
    if (ParentOf(entry->d_name) == self) children.push_back(static_cast<pid_t>(std::stol(entry->d_name)));
  }
  return children;
}

int EndChildren(const std::vector<pid_t>& keep) {
  int killed = 0;
  for (;;) {
    std::vector<pid_t> strays = OwnChildren();
    std::erase_if(strays, [&](pid_t pid) { return std::find(keep.begin(), keep.end(), pid) != keep.end(); });
    if (strays.empty()) return killed;
    for (const pid_t stray : strays) ::kill(stray, SIGKILL);
    for (const pid_t stray : strays) {
      while (::waitpid(stray, nullptr, 0) < 0 && errno == EINTR) {
      }
      ++killed;
    }
  }
}

}  // namespace quarvel::external
