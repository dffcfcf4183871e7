#include "platform/FileContents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileKind.h"
#include "platform/FileReplacement.h"

namespace quarvel::platform {

bool FileExists(const std::string& Name) {
  struct stat status{};
  return stat(Name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

void DeleteFile(const std::string& Name) {
  if (unlink(Name.c_str()) != 0) RaiseFileErrorNumber("Cannot delete file", Name, errno);
}

void ReplaceFileContents(const std::string& Name, std::string_view Bytes) {
  TFileReplacement file(Name, TOldContents::Discard);
  file.Write(Bytes);
  file.Commit();
}

}  // namespace quarvel::platform
