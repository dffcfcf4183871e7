/*
 * Checks two parsers on fixed text, then the functions that ask the running machine. The fixed
 * cases pin what a processor list may look like and which number of a processor's record is taken
 * as its identifier. The live test can only compare the answers with each other, as the machine's
 * processors are not known beforehand.
 */
#include "platform/ProcessorTopology.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "platform/PinnedThreads.h"

namespace quarvel::platform {
namespace {

TEST(ParseProcessorList, ReadsTheKernelsRangesAndRefusesWhatIsNoList) {
  struct TCase {
    const char* Text;
    std::optional<std::vector<uint32_t>> Expected;
    const char* Why;
  };
  // The 1 in "0-2,1" falls below the 2 before it, and the whole list is refused, not cut to the
  // entries that read well.
  const TCase cases[] = {
      {"0-3\n", std::vector<uint32_t>{0, 1, 2, 3}, "one range, as the online file ends"},
      {"0,2-4,7", std::vector<uint32_t>{0, 2, 3, 4, 7}, "singles and ranges mixed"},
      {"5", std::vector<uint32_t>{5}, "one processor"},
      {"", std::nullopt, "empty"},
      {"3-1", std::nullopt, "a range backwards"},
      {"0-2,1", std::nullopt, "out of order"},
      {"0-x", std::nullopt, "not a number"},
      {"0,,1", std::nullopt, "an empty entry"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseProcessorList(c.Text), c.Expected) << c.Why;
}

// From a virtual machine whose processors are numbered apart from their
// identifiers, cut to the lines that matter plus a few beside them.
constexpr char RECORDED_CPUINFO[] =
    "processor\t: 0\n"
    "vendor_id\t: GenuineIntel\n"
    "physical id\t: 0\n"
    "apicid\t\t: 0\n"
    "initial apicid\t: 0\n"
    "flags\t\t: fpu vme de pse tsc msr pae ht\n"
    "\n"
    "processor\t: 1\n"
    "apicid\t\t: 2\n"
    "initial apicid\t: 2\n"
    "\n"
    "processor\t: 2\n"
    "apicid\t\t: 257\n"
    "initial apicid\t: 257\n"
    "\n"
    "processor\t: 3\n"
    "apicid\t\t: 7\n"
    "\n";

TEST(ParseInitialApicIds, TakesEachProcessorsInitialIdentifierAsLeafOneCarriesIt) {
  // 257 is 256 + 1, and 8 bits keep the 1. Processor 3's plain apicid of 7 must not stand in for
  // the initial one, so it has no entry.
  const std::map<uint32_t, uint32_t> expected{{0, 0}, {1, 2}, {2, 1}};
  EXPECT_EQ(ParseInitialApicIds(RECORDED_CPUINFO), expected)
      << "the low 8 bits of 257; processor 3 records no initial identifier";
  EXPECT_TRUE(ParseInitialApicIds("").empty());
}

TEST(OnlineProcessors, ListsTheMachinesProcessorsWhateverThisThreadMayUse) {
  const std::vector<uint32_t> online = OnlineProcessors();
  ASSERT_FALSE(online.empty());
  EXPECT_EQ(online.size(), OnlineProcessorCount());
  const std::map<uint32_t, uint32_t> recorded = KernelInitialApicIds();
  // Without recorded identifiers there is nothing to compare. Otherwise each online processor
  // needs an entry; entries beyond those are not objected to.
  if (recorded.empty()) return;
  for (uint32_t processor : online) EXPECT_TRUE(recorded.contains(processor)) << processor;
}

}  // namespace
}  // namespace quarvel::platform
