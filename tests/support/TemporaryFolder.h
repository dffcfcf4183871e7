// A fresh folder that is the current folder while the object lives; removed
// with everything in it afterwards. The report files are named without a
// folder, so they land here.
#pragma once

#include <string>
#include <vector>

namespace quarvel::testing {

class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Writes `bytes` to a file called `name` in a folder of this test process's
// own (made on first use, removed when the process ends) and returns its
// path: runs of the suite side by side never share the file.
std::string WriteScratchFile(const std::string& name, const std::string& bytes);

std::string ReadBytes(const std::string& name);
void WriteBytes(const std::string& name, const std::string& bytes);
bool Exists(const std::string& name);
// The names in the current folder.
std::vector<std::string> FolderEntries();
// How a name stands in the folder: "missing", its file type bits, or for a
// link "link to " and where it leads.
std::string DescribeEntry(const std::string& name);

}  // namespace quarvel::testing
