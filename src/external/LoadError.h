// Why a candidate library could not be used. The message is one line that
// names the file; the kind decides the program's exit code.
#pragma once

#include <stdexcept>
#include <string>

namespace quarvel::external {

enum class TLoadErrorKind {
  FileUnreadable,      // missing, a folder, no permission
  NotSharedObject,     // not ELF, or an executable, object file, core file
  WrongArchitecture,   // ELF for another machine or word size
  LoadFailed,          // the dynamic loader refused it (a missing dependency, ...)
  MissingSymbol,       // no such function in the library
  CrashedWhileLoading  // its initialisation code crashed, hung or ended the process
};

class TLoadError : public std::runtime_error {
 public:
  TLoadError(TLoadErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  TLoadErrorKind Kind() const { return kind_; }

 private:
  TLoadErrorKind kind_;
};

// A wrong symbol name is the user's typing, like a selection that matches
// nothing; everything else is a file or system problem.
inline bool IsUsageError(TLoadErrorKind kind) { return kind == TLoadErrorKind::MissingSymbol; }

// A library's path as the messages quote it.
inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace quarvel::external
