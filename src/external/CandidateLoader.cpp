/*
 * Turns a library file and a symbol name into a function pointer, or into a TLoadError that says
 * why it could not. LoadCandidate checks the file, opens it, rules out a data symbol, looks up the
 * function and last asks the library whether it declines. The check, the export listing and dlopen
 * all take their path from ReadablePath, so they agree on which file they read, while messages
 * name the path as the user gave it.
 */
#include "external/CandidateLoader.h"

#include <dlfcn.h>

#include <algorithm>

#include "external/CloseNames.h"
#include "external/LibraryImage.h"
#include "external/LoadError.h"
#include "external/SharedObjectFile.h"
#include "platform/NearbyMappings.h"

namespace quarvel::external {
namespace {

inline constexpr const char* SKIP_REASON_SUFFIX = "_SkipReason";
using TSkipReasonFunction = const char* (*)();

// Where the library's bytes are read from: the program's copy once there is one.
std::string ReadablePath(const TCandidateLibrary& source) {
  return source.image ? source.image->LoadPath() : LoadablePath(source.path);
}

// "; close names: PosEx, PosEx2", or what the library exports instead.
std::string SymbolHint(const TCandidateLibrary& source) {
  std::vector<std::string> functions;
  for (const TExportedSymbol& symbol : ExportedSymbols(ReadablePath(source)))
    if (symbol.function) functions.push_back(symbol.name);
  if (functions.empty()) return "; it exports no functions";
  const std::vector<std::string> close = CloseNames(source.symbol, functions);
  if (close.empty()) return "; no exported function has a close name";
  // A single close name reads "; did you mean PosEx", several read as a list.
  std::string hint = close.size() == 1 ? "; did you mean " : "; close names: ";
  for (std::size_t i = 0; i < close.size(); ++i) hint += (i ? ", " : "") + close[i];
  return hint;
}

bool ExportsDataNamed(const TCandidateLibrary& source) {
  const std::vector<TExportedSymbol> symbols = ExportedSymbols(ReadablePath(source));
  return std::any_of(symbols.begin(), symbols.end(),
                     [&](const TExportedSymbol& s) { return s.name == source.symbol && !s.function; });
}

}  // namespace

std::string LoadablePath(const std::string& path) {
  // "lib.so" becomes "./lib.so"; "build/lib.so" stays as it is.
  return path.find('/') == std::string::npos ? "./" + path : path;
}

TLoadedCandidate LoadCandidate(const TCandidateLibrary& source) {
  CheckSharedObjectFile(source.path, ReadablePath(source));
  const std::string file = "'" + source.path + "'";
  void* library = nullptr;
  {
    // Within reach of the program's timing loop, as a built-in candidate is.
    const platform::TNearbyMappings nearby;
    // RTLD_NOW resolves the library's undefined functions here, so a missing one is a load error
    // and not a crash in the middle of a later call. The library's constructors run inside this
    // call too.
    library = ::dlopen(ReadablePath(source).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (library == nullptr) {
    const char* reason = ::dlerror();
    throw TLoadError(TLoadErrorKind::LoadFailed,
                     "cannot load candidate " + file + ": " + (reason ? reason : "the dynamic loader refused it"));
  }
  // dlsym gives an address for a variable as readily as for a function, and calling that address
  // would jump into data, so the export table is asked first.
  if (ExportsDataNamed(source))
    throw TLoadError(TLoadErrorKind::MissingSymbol,
                     "candidate " + file + ": '" + source.symbol + "' is data, not a function" + SymbolHint(source));
  ::dlerror();
  void* symbol = ::dlsym(library, source.symbol.c_str());
  if (symbol == nullptr)
    throw TLoadError(TLoadErrorKind::MissingSymbol,
                     "candidate " + file + " has no function '" + source.symbol + "'" + SymbolHint(source));

  TLoadedCandidate loaded;
  loaded.function = reinterpret_cast<TPosExFunction>(symbol);
  const std::string skipName = source.symbol + SKIP_REASON_SUFFIX;
  // For PosEx this looks up PosEx_SkipReason; a library without it is taken as willing to run.
  if (void* skip = ::dlsym(library, skipName.c_str())) {
    const char* reason = reinterpret_cast<TSkipReasonFunction>(skip)();
    if (reason != nullptr) loaded.skipReason = reason[0] ? reason : "declined to run";
  }
  return loaded;
}

}  // namespace quarvel::external
