/*
 * Checks the version text and numbers read from a program file, first on the running test program
 * itself and then on files that have no version or a spoiled one. The spoiled files are made from
 * copies of the test program in a scratch folder, so the test binary must itself carry the version
 * 1.6.4. A replayed system stands in where the program's own file name has to be a different one.
 * The remaining tests cover the file's base name and the two texts about the compiler.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "ReplayMachine.h"
#include "platform/ExecutablePath.h"
#include "sysinfo/SystemInfoUnit.h"

namespace quarvel::testing {
namespace {

namespace fs = std::filesystem;

// Decimal numbers joined by dots, Parts of them.
bool IsDottedNumbers(std::string_view text, int Parts) {
  // Counts the numbers already closed by a dot; the last number has no dot after it, hence the one
  // added at the end.
  int parts = 0;
  std::size_t digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && digits > 0) {
      ++parts;
      digits = 0;
    } else {
      return false;
    }
  }
  // A trailing dot leaves no digits, so "1.6.4." fails here, while "1..2" already failed at its
  // second dot.
  return digits > 0 && parts + 1 == Parts;
}

// A scratch folder removed with its contents at the end of the test.
class ScratchFolder {
 public:
  // The process id keeps test programs running at the same time apart. Within one process every
  // instance has the same path, so only one may exist at a time.
  ScratchFolder() : path_(fs::temp_directory_path() / ("quarvel-version-" + std::to_string(getpid()))) {
    fs::create_directories(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  fs::path File(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Binary mode and stream iterators keep every byte, including NULs and line ends, as the search in
// the program image needs.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(GetModuleVersionDFL, ReadsTheVersionThisProgramCarries) {
  for (bool product : {false, true}) {
    // No real version has -1, so a field the call leaves unset shows up below.
    TVersion version{-1, -1, -1, -1};
    const std::string text = GetModuleVersionDFL(platform::ExecutablePath(), version, product);
    EXPECT_TRUE(text.starts_with("1.6.4.") && IsDottedNumbers(text, 4)) << text;
    EXPECT_EQ(version.Major, 1);
    EXPECT_EQ(version.Minor, 6);
    EXPECT_EQ(version.Release, 4);
    // The build number is not fixed in the test; the text and the record only have to agree on it.
    EXPECT_EQ(text, "1.6.4." + std::to_string(version.Build));
  }
  EXPECT_EQ(GetFormattedVersion(), "1.6.4");
}

TEST(GetModuleVersionDFL, AFileWithoutVersionGivesNoVersionInfoAndZeros) {
  ScratchFolder folder;
  WriteFile(folder.File("plain.txt"), "not a program\n");
  const fs::path copy = folder.File("truncated");
  fs::copy_file(platform::ExecutablePath(), copy);
  // The copy keeps the start of a program file but loses what lies beyond the first 4096 bytes.
  fs::resize_file(copy, 4096);
  const std::string files[] = {folder.File("missing").string(), folder.File("plain.txt").string(), copy.string(),
                               "/bin/sh"};
  for (const std::string& file : files) {
    // The sevens prove that the call itself writes the zeros, even when it finds nothing.
    TVersion version{7, 7, 7, 7};
    EXPECT_EQ(GetModuleVersionDFL(file, version, false), "No version info") << file;
    EXPECT_EQ(version, (TVersion{0, 0, 0, 0})) << file;
  }
}

TEST(GetModuleVersionDFL, ANoteThatIsNotAVersionRecordGivesAnEmptyText) {
  ScratchFolder folder;
  std::string image = ReadFile(platform::ExecutablePath());
  // The owner name sits right after the note's three header words.
  const std::string owner("Quarvel\0", 8);
  // The three little-endian words are the owner's length with its NUL (8), the data's length (16)
  // and the type (1). Searching for them together with the owner avoids stopping at another copy
  // of the name, such as the literal above. The explicit lengths keep the embedded NULs in the
  // strings.
  const std::size_t at = image.find(std::string("\x08\0\0\0\x10\0\0\0\x01\0\0\0", 12) + owner);
  ASSERT_NE(at, std::string::npos);
  // Skips the 12 header bytes and changes the owner's first letter; all sizes stay valid, so the
  // note is still found but belongs to someone else.
  image[at + 12] = 'X';
  const fs::path forged = folder.File("forged");
  WriteFile(forged, image);
  TVersion version{7, 7, 7, 7};
  EXPECT_EQ(GetModuleVersionDFL(forged.string(), version, false), "");
  EXPECT_EQ(version, (TVersion{0, 0, 0, 0}));
}

TEST(GetFormattedVersion, IsZerosWhenTheProgramFileCarriesNoVersion) {
  ReplayClock clock;
  ReplayProcessor processor({}, clock);
  ReplaySystem system({.ModuleFileName = "/bin/sh"}, processor, clock);
  EXPECT_EQ(GetFormattedVersion(system), "0.0.0");
  EXPECT_EQ(ModuleBaseName(system), "sh");
}

TEST(ModuleBaseName, IsTheProgramFileWithoutItsFolder) {
  EXPECT_EQ(ModuleBaseName(), platform::FileNameOf(platform::ExecutablePath()));
  EXPECT_EQ(ModuleBaseName().find('/'), std::string::npos);
  EXPECT_NE(ModuleBaseName().find("quarvel_sysinfo_tests"), std::string::npos);
}

TEST(SystemInfoCompiler, IsOneWordNamingTheCompilerAndItsRelease) {
  const std::string word = SystemInfoCompiler();
  // With neither prefix the whole word is skipped, and the empty rest fails the check below.
  const std::size_t name = word.starts_with("GCC") ? 3 : word.starts_with("Clang") ? 5 : word.size();
  EXPECT_TRUE(IsDottedNumbers(std::string_view(word).substr(name), 3)) << word;
#if defined(__clang__)
  // Clang is asked about first because it defines __GNUC__ as well.
  EXPECT_EQ(word.rfind("Clang" + std::to_string(__clang_major__) + ".", 0), 0u);
#else
  EXPECT_EQ(word.rfind("GCC" + std::to_string(__GNUC__) + ".", 0), 0u);
#endif
}

TEST(SystemInfoCompilerSettings, IsTheFixedEightCharacterText) {
  EXPECT_EQ(SystemInfoCompilerSettings(), "R- Q- O+");
}

}  // namespace
}  // namespace quarvel::testing
