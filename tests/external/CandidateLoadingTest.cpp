// Loading a user's candidate library: the --candidate argument, the checks
// of the file, symbol lookup with close names, and each load error's kind
// and message.
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "external/CandidateLoader.h"
#include "external/CandidateLibrary.h"
#include "external/CloseNames.h"
#include "external/IsolatedRuns.h"
#include "external/LoadError.h"
#include "external/SharedObjectFile.h"
#include "platform/NearbyMappings.h"
#include "support/TemporaryFolder.h"

namespace quarvel::external {
namespace {

// Follows a candidate from its command-line argument to a loaded function. ParseCandidateArgument
// splits path from symbol, NameCandidates derives the names to show, and LoadCandidate either
// returns the function with a skip reason or throws a TLoadError. Working and misnamed libraries
// come from Example and Fixture, while most bad files are written at run time, some from
// ElfHeader. LoadErrorOf turns the throw into a value, so that a test can check both kind and
// message.
TEST(CandidateArgument, SplitsFileAndSymbol) {
  struct Row {
    const char* argument;
    const char* path;
    const char* symbol;
  };
  // A ':' splits only when an identifier follows it and a path precedes it; otherwise the whole
  // argument is the path and the symbol defaults to PosEx. In "/a:b/naive.so" the text after the
  // ':' contains '/', so nothing is split off.
  const Row rows[] = {
      {"naive.so", "naive.so", "PosEx"},
      {"./lib/naive.so:MyPosEx", "./lib/naive.so", "MyPosEx"},
      {"/a:b/naive.so", "/a:b/naive.so", "PosEx"},            // the ':' belongs to the path
      {"/a:b/naive.so:_x9", "/a:b/naive.so", "_x9"},
      {"naive.so:9x", "naive.so:9x", "PosEx"},                // not an identifier
      {"naive.so:", "naive.so:", "PosEx"},
      {":PosEx", ":PosEx", "PosEx"},                          // no file before it
  };
  for (const Row& row : rows) {
    const TCandidateLibrary source = ParseCandidateArgument(row.argument);
    EXPECT_EQ(source.path, row.path) << row.argument;
    EXPECT_EQ(source.symbol, row.symbol) << row.argument;
  }
}

TEST(CandidateArgument, NamesAreTheSymbolsToldApartWhereTheyClash) {
  const std::vector<TCandidateLibrary> sources{{"a/naive.so", "PosEx"},
                                               {"b/avx2.so", "PosEx"},
                                               {"b/avx2.so", "Mine"},
                                               {"lib.so", "PosEx_RTLFixed"},
                                               {"a/naive.so", "PosEx"}};
  std::vector<std::string> names;
  // The second argument lists names already taken, so PosEx_RTLFixed gets its file name added
  // although one source alone uses it. Mine clashes with nothing and stays bare. The two
  // a/naive.so sources are still equal with the file name added, so the later one gets #2.
  for (const TExternalCandidate& candidate : NameCandidates(sources, {"PosEx_RTLFixed"}))
    names.push_back(candidate.name);
  EXPECT_EQ(names, (std::vector<std::string>{"PosEx (naive.so)", "PosEx (avx2.so)", "Mine",
                                             "PosEx_RTLFixed (lib.so)", "PosEx (naive.so) #2"}));
}

TEST(CloseNames, FindsNearMissesCaseAndContainment) {
  const std::vector<std::string> names{"PosEX", "PosEx_Fast", "posex", "Unrelated", "PoxEs", "P"};
  // The order is part of the result: names differing only in case, then PoxEs with two letters
  // changed, then PosEx_Fast, which contains the wanted name. P is left out although PosEx
  // contains it.
  EXPECT_EQ(CloseNames("PosEx", names), (std::vector<std::string>{"PosEX", "posex", "PoxEs", "PosEx_Fast"}));
  EXPECT_EQ(CloseNames("Unrelatd", names), (std::vector<std::string>{"Unrelated"}));
  EXPECT_TRUE(CloseNames("Search", names).empty());
  EXPECT_EQ(CloseNames("PosEx", names, 1).size(), 1u);
}

std::string Fixture(const char* name) { return std::string(QUARVEL_TEST_CANDIDATES_DIR) + "/" + name + ".so"; }
std::string Example(const char* name) { return std::string(QUARVEL_EXAMPLES_DIR) + "/" + name + ".so"; }

// Builds a file header alone: the zeroed fields announce no program or section headers, so there
// is nothing to load behind it. The 64-bit struct also serves for ELFCLASS32, because e_ident,
// e_type and e_machine have the same offsets in both layouts.
std::string ElfHeader(unsigned char wordSize, uint16_t type, uint16_t machine) {
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = wordSize;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = type;
  header.e_machine = machine;
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

TLoadError LoadErrorOf(const std::string& path, const std::string& symbol = "PosEx") {
  try {
    LoadCandidate({path, symbol});
  } catch (const TLoadError& error) {
    return error;
  }
  // Reached only if nothing was thrown. ADD_FAILURE records the failure without returning, which
  // FAIL() could not do in a function with a return value, so the caller still gets an error
  // object to inspect.
  ADD_FAILURE() << path << " loaded";
  return TLoadError(TLoadErrorKind::LoadFailed, "");
}

TEST(CandidateLoading, LoadsTheExamplesAndHonoursASkipReason) {
  const TLoadedCandidate naive = LoadCandidate({Example("naive"), "PosEx"});
  ASSERT_NE(naive.function, nullptr);
  EXPECT_TRUE(naive.skipReason.empty());
  // Declining is no load error: the call returns normally and the library's own words arrive in
  // skipReason.
  const TLoadedCandidate declines = LoadCandidate({Fixture("declines"), "PosEx"});
  EXPECT_EQ(declines.skipReason, "needs a processor from the future");
}

// Calls to code tens of TiB away from the timing loop cost more than calls
// within the program; a loaded candidate must not pay for where it lies.
TEST(CandidateLoading, PlacesTheLibraryNearTheProgramsCode) {
  if (!platform::TNearbyMappings::CanReserve()) GTEST_SKIP() << "the address space is limited (ulimit -v)";
  const TLoadedCandidate naive = LoadCandidate({Example("naive"), "PosEx"});
  // The limit is 1 GiB, measured to the function itself rather than to the start of its library.
  EXPECT_LT(platform::DistanceFromProgramCode(reinterpret_cast<const void*>(naive.function)), std::uintptr_t{1} << 30);
}

TEST(CandidateLoading, EachBadFileGetsItsKindAndAOneLineMessage) {
  struct Row {
    std::string path;
    TLoadErrorKind kind;
    std::string message;
  };
  const std::string missing = ::testing::TempDir() + "no-such-candidate.so";
  using quarvel::testing::WriteScratchFile;
  const std::string text = WriteScratchFile("text.so", "int PosEx;\n");
  const std::string arm = WriteScratchFile("arm.so", ElfHeader(ELFCLASS64, ET_DYN, EM_AARCH64));
  const std::string x86 = WriteScratchFile("x86.so", std::string(ElfHeader(ELFCLASS32, ET_DYN, EM_386)));
  const std::string object = WriteScratchFile("object.o", ElfHeader(ELFCLASS64, ET_REL, EM_X86_64));
  // Each header is wrong in one respect: arm and x86 have the shared-object type but a foreign
  // machine, while object has the right machine and the wrong type.
  const Row rows[] = {
      {missing, TLoadErrorKind::FileUnreadable, "cannot load candidate '" + missing + "': No such file or directory"},
      {::testing::TempDir(), TLoadErrorKind::FileUnreadable, "Is a directory"},
      {text, TLoadErrorKind::NotSharedObject, "'" + text + "': not a shared object (not an ELF file)"},
      {arm, TLoadErrorKind::WrongArchitecture, "built for ARM 64-bit, this program runs on x86-64"},
      {x86, TLoadErrorKind::WrongArchitecture, "built for 32-bit x86, this program runs on x86-64"},
      {object, TLoadErrorKind::NotSharedObject, "an object file (.o), not a shared library"},
  };
  for (const Row& row : rows) {
    const TLoadError error = LoadErrorOf(row.path);
    EXPECT_EQ(error.Kind(), row.kind) << row.path;
    EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos) << error.what();
    EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << error.what();
  }
}

TEST(CandidateLoading, AMissingSymbolNamesTheCloseOnes) {
  const TLoadError missing = LoadErrorOf(Fixture("misnamed"));
  EXPECT_EQ(missing.Kind(), TLoadErrorKind::MissingSymbol);
  // The end-to-end tests expect exit code 2 for a missing symbol, but 3 for a file that cannot be
  // loaded.
  EXPECT_TRUE(IsUsageError(missing.Kind()));
  EXPECT_NE(std::string(missing.what()).find("has no function 'PosEx'; close names: PosEX, PosEx_Fast"),
            std::string::npos)
      << missing.what();

  const TLoadError none = LoadErrorOf(Fixture("misnamed"), "Search");
  EXPECT_NE(std::string(none.what()).find("no exported function has a close name"), std::string::npos) << none.what();

  // This symbol is exported, so finding the name is not enough: its kind must be checked too, or
  // data would be called as code.
  const TLoadError data = LoadErrorOf(Fixture("misnamed"), "PosEx_Table");
  EXPECT_EQ(data.Kind(), TLoadErrorKind::MissingSymbol);
  EXPECT_NE(std::string(data.what()).find("'PosEx_Table' is data, not a function"), std::string::npos)
      << data.what();
}

TEST(CandidateLoading, ListsOnlyDefinedExportedSymbols) {
  std::vector<std::string> functions, data;
  for (const TExportedSymbol& symbol : ExportedSymbols(Fixture("misnamed")))
    (symbol.function ? functions : data).push_back(symbol.name);
  // Symbol table order is up to the linker, so the names are sorted before comparing; PosEX
  // precedes PosEx_Fast because 'X' sorts before 'x'. The single data name needs no sorting.
  std::sort(functions.begin(), functions.end());
  EXPECT_EQ(functions, (std::vector<std::string>{"PosEX", "PosEx_Fast", "Unrelated"}));
  EXPECT_EQ(data, (std::vector<std::string>{"PosEx_Table"}));
}

TEST(CandidateLoading, APathWithoutFolderMeansTheCurrentFolder) {
  // dlopen searches the library directories for a name without a slash; the added "./" makes it
  // open the file in the current folder.
  EXPECT_EQ(LoadablePath("naive.so"), "./naive.so");
  EXPECT_EQ(LoadablePath("lib/naive.so"), "lib/naive.so");
  EXPECT_EQ(LoadablePath("/opt/naive.so"), "/opt/naive.so");
}

}  // namespace
}  // namespace quarvel::external
