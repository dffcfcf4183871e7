/*
 * Creates uniquely named folders under the system's temporary folder and offers small file helpers
 * for tests. One kind of folder becomes the current folder for as long as its object lives, so
 * relative names given to the helpers land in it. The other is a scratch folder shared by the
 * whole process, which leaves the current folder alone and is reached through WriteScratchFile().
 */
#include "support/TemporaryFolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quarvel::testing {

TemporaryFolder::TemporaryFolder() {
  // Remembered before the change below, so the destructor can go back.
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-harness-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters in the string's own buffer, which is why
  // the path is taken from pattern only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
  // The current folder belongs to the whole process, so other threads see the change, and nested
  // objects must go in reverse order of creation.
  std::filesystem::current_path(path_);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // Goes back first, so the process is not left standing in a folder that is about to vanish.
  std::filesystem::current_path(previous_, ignored);
  // A test may have taken rights away from files or folders; without write and search rights on a
  // folder its entries cannot be deleted.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  // The iteration covers what is inside the folder, not the folder itself, so its own rights are
  // restored separately.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// The process's scratch folder, made on first use and removed at exit.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-scratch-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::string WriteScratchFile(const std::string& name, const std::string& bytes) {
  // A function-local static: the folder is made by the first call, shared by later ones, and
  // removed when the process exits normally. Writing the same name again replaces the file.
  static const ScratchFolder folder;
  const std::string path = (folder.Path() / name).string();
  WriteBytes(path, bytes);
  return path;
}

std::string ReadBytes(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + name);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file << bytes;
  // Flushing forces buffered bytes out while the error can still be seen; a failure during the
  // stream's destructor would go unnoticed.
  if (!file.flush()) throw std::runtime_error("cannot write " + name);
}

bool Exists(const std::string& name) {
  std::error_code ignored;
  // Looks at the name itself without following a link, so a link whose target is gone still
  // exists. A name that cannot be examined counts as absent.
  return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}

std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no set order; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string DescribeEntry(const std::string& name) {
  struct stat status{};
  if (lstat(name.c_str(), &status) != 0) return "missing";
  // The type bits are given in decimal: 32768 for a regular file, 16384 for a folder on Linux.
  if (!S_ISLNK(status.st_mode)) return std::to_string(status.st_mode & S_IFMT);
  char target[4096];
  const ssize_t length = readlink(name.c_str(), target, sizeof target);
  // readlink adds no terminating zero, so the length bounds the text. A failure returns -1, which
  // is raised to 0 and leaves just "link to ".
  return "link to " + std::string(target, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
}

}  // namespace quarvel::testing
