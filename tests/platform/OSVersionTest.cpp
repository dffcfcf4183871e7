/*
 * Feeds literal kernel release strings and os-release texts to the two parsers, so those results
 * do not depend on the machine. Only the last test asks the running system, for the path of the
 * test program itself. Each table row holds an input beside its expected result, and a failure
 * prints the row's input or its reason.
 */
#include "platform/OSVersion.h"

#include <gtest/gtest.h>

#include "platform/ExecutablePath.h"

namespace quarvel::platform {
namespace {

TEST(ParseKernelRelease, TakesTheLeadingThreeNumbers) {
  struct Case {
    const char* Release;
    uint32_t Major, Minor, Patch;
  };
  const Case cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0}, {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
      {"6.8-rc2", 6, 8, 0},        {"4.19.0", 4, 19, 0},
      {"", 0, 0, 0},               {"x.1.2", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const KernelRelease release = ParseKernelRelease(c.Release);
    EXPECT_EQ(release.major, c.Major) << c.Release;
    EXPECT_EQ(release.minor, c.Minor) << c.Release;
    EXPECT_EQ(release.patch, c.Patch) << c.Release;
  }
}

TEST(DistributionNameFromOsRelease, PrefersThePrettyNameAndUnquotes) {
  struct Case {
    const char* Contents;
    const char* Name;
    const char* Why;
  };
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
       "Debian GNU/Linux 12 (bookworm)", "pretty name after name"},
      {"NAME=Fedora\nVERSION=39\n", "Fedora", "no pretty name, unquoted name"},
      {"PRETTY_NAME='Arch Linux'\n", "Arch Linux", "single quotes"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\o/\"\n", "Say \"hi\" \\o/", "escapes inside double quotes"},
      {"ID=alpine\n# PRETTY_NAME=comment\n", "", "neither key"},
  };
  for (const Case& c : cases) EXPECT_EQ(DistributionNameFromOsRelease(c.Contents), c.Name) << c.Why;
}

TEST(ExecutablePath, IsTheAbsolutePathOfThisProgram) {
  const std::string path = ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  // A substring match, so the file name may carry a prefix or suffix.
  EXPECT_NE(FileNameOf(path).find("quarvel_sysinfo_tests"), std::string::npos);
  EXPECT_EQ(FileNameOf("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(FileNameOf("plain"), "plain");
}

}  // namespace
}  // namespace quarvel::platform
