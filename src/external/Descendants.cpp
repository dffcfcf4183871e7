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

// The children of each thread of this process, as the kernel lists them
// (/proc/self/task/<thread>/children): a handful of small files instead of
// every process's stat. False when the kernel keeps no such lists.
bool ChildrenOfThreads(std::vector<pid_t>& children) {
  const std::unique_ptr<DIR, int (*)(DIR*)> threads(::opendir("/proc/self/task"), ::closedir);
  if (!threads) return false;
  bool listed = false;
  while (const dirent* entry = ::readdir(threads.get())) {
    if (!IsNumber(entry->d_name)) continue;
    std::FILE* file = std::fopen(("/proc/self/task/" + std::string(entry->d_name) + "/children").c_str(), "re");
    // A thread that ended meanwhile has no list; one that is there does.
    if (file == nullptr) continue;
    listed = true;
    for (long pid = 0; std::fscanf(file, "%ld", &pid) == 1;) children.push_back(static_cast<pid_t>(pid));
    std::fclose(file);
  }
  return listed;
}

}  // namespace

void AdoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::vector<pid_t> OwnChildren() {
  std::vector<pid_t> children;
  if (ChildrenOfThreads(children)) return children;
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
