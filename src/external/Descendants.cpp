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

// What follows the command name in a stat file of /proc ("S 1234 ..."): the
// name ends at the last ')' since the name itself may hold one. Empty when
// the file cannot be read.
std::string AfterTheName(const std::string& statPath) {
  std::FILE* file = std::fopen(statPath.c_str(), "re");
  if (file == nullptr) return {};
  char line[512];
  const std::size_t size = std::fread(line, 1, sizeof line, file);
  std::fclose(file);
  const std::string_view text(line, size);
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos || close + 2 >= text.size()) return {};
  return std::string(text.substr(close + 2));
}

// The parent in /proc/<pid>/stat: the field after the state.
pid_t ParentOf(const std::string& pid) {
  const std::string rest = AfterTheName("/proc/" + pid + "/stat");
  if (rest.size() < 3) return 0;
  pid_t parent = 0;
  std::from_chars(rest.data() + 2, rest.data() + rest.size(), parent);
  return parent;
}

// The state ('R', 'S', 'T', 'Z', ...); '\0' when it cannot be read.
char StateOf(const std::string& statPath) {
  const std::string rest = AfterTheName(statPath);
  return rest.empty() ? '\0' : rest[0];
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

std::optional<bool> AllThreadsStopped(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(tasks.c_str()), ::closedir);
  if (!listing) return std::nullopt;
  bool stopped = true, any = false;
  while (const dirent* entry = ::readdir(listing.get())) {
    if (!IsNumber(entry->d_name)) continue;
    const char state = StateOf(tasks + "/" + entry->d_name + "/stat");
    if (state == 'Z' || state == 'X' || state == '\0') return std::nullopt;
    any = true;
    stopped = stopped && (state == 'T' || state == 't');
  }
  if (!any) return std::nullopt;
  return stopped;
}

int WaitForEnd(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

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
      // An unreaped zombie stays in /proc under this parent, so without the wait the next round
      // would list it again. An interrupted wait is restarted.
      while (::waitpid(stray, nullptr, 0) < 0 && errno == EINTR) {
      }
      ++killed;
    }
  }
}

}  // namespace quarvel::external
