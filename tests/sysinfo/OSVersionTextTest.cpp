/*
 * Checks the one-line description of the operating system at three levels. Hand-made version
 * records go straight to the formatter, then a replayed system supplies a record or a failing
 * query, and finally the real machine is asked. The Windows cases need no Windows, since the
 * formatter works from the record alone.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "ReplayMachine.h"
#include "platform/OSVersion.h"
#include "sysinfo/RealSources.h"
#include "sysinfo/SystemInfoUnit.h"

namespace quarvel::testing {
namespace {

struct TVersionCase {
  TOSVersionInfo Record;
  // Null marks the case whose long expected text is put together in the loop.
  const char* Expected;
  const char* Why;
};

// The platform comes first among the parameters but fifth in the record, after the build number,
// so the order must not be copied from one to the other.
TOSVersionInfo Record(uint32_t Platform, uint32_t Major, uint32_t Minor, uint32_t Build, std::string CSD,
                      std::string Distribution = {}) {
  return {148, Major, Minor, Build, Platform, std::move(CSD), std::move(Distribution)};
}

TEST(FormatOSVersion, WritesNameFamilyVersionAndServicePack) {
  // The name depends on platform and version together, and a pair without a name leaves the text
  // starting with a blank. The blank before the service pack stays even when that text is empty.
  // In the 9x cases the build number also holds the version in its upper half: 0x040A08AE is 4, 10
  // and 2222, yet it is expected undivided as 67766446. 0xFFFFFFFF comes out as -1.
  const TVersionCase cases[] = {
      {Record(2, 5, 1, 2600, "Service Pack 3"), "Windows XP (NT.5.1.2600) Service Pack 3", "XP build 2600"},
      {Record(2, 5, 1, 2600, ""), "Windows XP (NT.5.1.2600) ", "no service pack: ends in the blank"},
      {Record(2, 6, 1, 7601, "Service Pack 1"), " (NT.6.1.7601) Service Pack 1", "NT not in the table"},
      {Record(2, 3, 51, 1057, "Service Pack 5"), "Windows NT 3.51 (NT.3.51.1057) Service Pack 5", "NT 3.51"},
      {Record(2, 6, 0, 6002, "Service Pack 2"), "Windows Vista (NT.6.0.6002) Service Pack 2", "Vista"},
      {Record(1, 4, 10, 0x040A08AE, " A "), "Windows 98 (9x.4.10.67766446)  A ", "9x build printed whole"},
      {Record(1, 4, 90, 0x045A0BB8, " "), "Windows Me (9x.4.90.73010104)  ", "Me"},
      {Record(1, 4, 3, 950, ""), " (9x.4.3.950) ", "9x not in the table"},
      {Record(1, 5, 1, 2600, ""), " (9x.5.1.2600) ", "an NT version under the 9x platform has no name"},
      {Record(0, 3, 10, 0, "Win32s"), "3.10.0) Win32s", "a platform other than 1 or 2"},
      {Record(3, 4, 21, 0xFFFFFFFF, ""), "4.21.-1) ", "the build number is printed signed"},
      {Record(2, 5, 0, 2195, std::string("SP4\0hidden", 10)), "Windows 2000 (NT.5.0.2195) SP4",
       "the service-pack text ends at its NUL"},
      {Record(2, 5, 2, 3790, std::string(200, 'x')), nullptr, "the service-pack text keeps 128 characters"},
      {Record(VER_PLATFORM_LINUX, 6, 1, 0, "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)",
              "Debian GNU/Linux 12 (bookworm)"),
       "Debian GNU/Linux 12 (bookworm) (Linux.6.1.0) #1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)", "Linux"},
      {Record(VER_PLATFORM_LINUX, 5, 15, 3, "#1 SMP"), " (Linux.5.15.3) #1 SMP", "Linux without a distribution name"},
  };
  for (const TVersionCase& c : cases) {
    // The record holds 200 characters, of which only the first CSD_VERSION_MAX may appear.
    const std::string expected =
        c.Expected ? c.Expected : "Windows Server 2003 (NT.5.2.3790) " + std::string(CSD_VERSION_MAX, 'x');
    EXPECT_EQ(FormatOSVersion(c.Record), expected) << c.Why;
  }
}

TEST(SystemInfoWindows, AsksWithTheRecordSizeAndRaisesWhenTheQueryFails) {
  ReplayClock clock;
  ReplayProcessor processor({}, clock);
  ReplaySystem xp({.Version = Record(2, 5, 1, 2600, "Service Pack 2")}, processor, clock);
  EXPECT_EQ(SystemInfoWindows(xp), "Windows XP (NT.5.1.2600) Service Pack 2");

  ReplaySystem failing({.VersionFails = true}, processor, clock);
  // Caught by hand because the error number matters as well as the type; without the failure after
  // the call, a query that raised nothing would pass unnoticed.
  try {
    SystemInfoWindows(failing);
    ADD_FAILURE() << "no exception";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), EFAULT);
  }
}

TEST(SystemInfoWindows, OnThisMachineNamesTheDistributionAndTheKernel) {
  platform::KernelIdentity kernel;
  // Without the kernel's answer there is nothing to compare with, so the test stops here.
  ASSERT_TRUE(platform::QueryKernel(kernel));
  const platform::KernelRelease release = platform::ParseKernelRelease(kernel.release);
  // The expected text is built from the same platform queries, so the test holds on any Linux
  // machine. It checks how the parts are chosen and joined, not whether the queries themselves are
  // right.
  const std::string expected = platform::ReadDistributionName() + " (Linux." + std::to_string(release.major) + "." +
                               std::to_string(release.minor) + "." + std::to_string(release.patch) + ") " +
                               kernel.version;
  EXPECT_EQ(SystemInfoWindows(), expected);
}

}  // namespace
}  // namespace quarvel::testing
