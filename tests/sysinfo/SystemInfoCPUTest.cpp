/*
 * Checks the texts and lookups made from a processor's identification: its description, details,
 * target, file name part and name. The parameterised tests play each entry of RecordedMachines()
 * through a fresh ReplayMachine and compare the results with the strings stored in that entry. The
 * single tests set up one situation each, such as a second description, an odd brand string, a
 * failing source or a table lookup.
 */
#include "sysinfo/SystemInfoUnit.h"

#include <gtest/gtest.h>

#include <system_error>

#include "RecordedMachines.h"
#include "sysinfo/CPUName.h"

namespace quarvel::testing {
namespace {

class RecordedMachineTest : public ::testing::TestWithParam<TRecordedMachine> {};

TEST_P(RecordedMachineTest, DescriptionReadsAsRecorded) {
  const TRecordedMachine& recorded = GetParam();
  ReplayMachine machine(recorded.Processor, {.ProcessorCount = recorded.ProcessorCount}, recorded.ClockKHz);
  EXPECT_EQ(SystemInfoCPU(machine.M()), recorded.Description);
}

// Where a processor set lets no thread leave processor 0, the kernel's
// record of the identifiers stands in for the probe: same text.
TEST_P(RecordedMachineTest, DescriptionIsTheSameWhereOnlyOneProcessorTakesAProbe) {
  const TRecordedMachine& recorded = GetParam();
  // With Pinnable = {0}, RunPinned throws EINVAL for a list that names another processor, while
  // RecordedApicIds still returns the identifiers the probes would have read.
  ReplayMachine machine(recorded.Processor, {.ProcessorCount = recorded.ProcessorCount, .Pinnable = {0}},
                        recorded.ClockKHz);
  EXPECT_EQ(SystemInfoCPU(machine.M()), recorded.Description);
}

TEST_P(RecordedMachineTest, IdentificationGivesDetailsTargetAndFileNamePart) {
  const TRecordedMachine& recorded = GetParam();
  ReplayMachine machine(recorded.Processor, {.ProcessorCount = recorded.ProcessorCount});
  const TCPU cpu = GetCPUInfo(machine.Processor());
  const TTarnwickTarget target = GetTarnwickTarget(cpu);
  EXPECT_EQ(SystemInfoCPUDetails(cpu), recorded.Details);
  EXPECT_EQ(TarnwickTargetStr[target], TarnwickTargetStr[recorded.Target]);
  EXPECT_EQ(CpuString(target, cpu), recorded.CpuString);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// each recording's Name must keep to that.
INSTANTIATE_TEST_SUITE_P(Recorded, RecordedMachineTest, ::testing::ValuesIn(RecordedMachines()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SystemInfoCPU, MeasuresTheClockOnceAndReusesItInLaterDescriptions) {
  const TRecordedMachine& athlon = RecordedMachine("AthlonThunderbirdWithoutBrandString");
  ReplayMachine machine(athlon.Processor, {.ProcessorCount = 1}, athlon.ClockKHz);
  const std::string first = SystemInfoCPU(machine.M());
  const int readings = machine.Clock().Readings;
  // Without this check the comparison of readings below would also pass if the clock were never
  // read.
  EXPECT_GT(readings, 0);
  EXPECT_EQ(SystemInfoCPU(machine.M()), first);
  EXPECT_EQ(machine.Clock().Readings, readings) << "the second description measured again";
}

TEST(SystemInfoCPU, BrandStringIsCutAtItsFirstNulAndLosesLeadingControlCharacters) {
  ReplayMachine machine(
      {.Leaves = Leaves({{Leaf0(1, "GenuineIntel"), Leaf1(0x6F6, 0, {}), ExtendedMax(0x80000004)},
                         BrandLeaves(std::string("\t\n  Core 2\0hidden", 17))})},
      {});
  EXPECT_EQ(SystemInfoCPU(machine.M()), "Core 2 (GenuineIntel, type 0, family 6, model F, stepping 6), 1000.0 MHz");
}

// Unlike a refusal to pin, which the kernel's record makes good, a time-out must not be covered up
// by another source.
TEST(SystemInfoCPU, AFailingProbeReachesTheCaller) {
  const TRecordedMachine& xeon = RecordedMachine("TwoHyperThreadedDualCoreXeonPackages");
  ReplayMachine machine(xeon.Processor, {.ProcessorCount = xeon.ProcessorCount, .ProbeTimesOut = true});
  EXPECT_THROW(SystemInfoCPU(machine.M()), std::system_error);
}

TEST(SystemInfoCPU, AFailingClockReachesTheCaller) {
  const TRecordedMachine& athlon = RecordedMachine("AthlonThunderbirdWithoutBrandString");
  ReplayMachine machine(athlon.Processor, {});
  // The replayed clock throws nothing itself: it returns false and sets errno, so the expected
  // exception has to come from the code under test.
  machine.Clock().Fails = true;
  EXPECT_THROW(SystemInfoCPU(machine.M()), std::system_error);
}

struct TNameCase {
  const char* VendorString;
  uint32_t Family;
  uint32_t Model;
  const char* Name;
  const char* Why;
};

TEST(GetCPUName, LooksUpVendorFamilyAndModelOnly) {
  const TNameCase cases[] = {
      {"AuthenticAMD", 6, 4, "AMD Athlon [Thunderbird]", "a listed AMD row"},
      {"GenuineIntel", 5, 2, "Intel Pentium", "the last of a row's several models"},
      {"GenuineIntel", 15, 2, "Pentium 4 [Northwood]", "family 15 with extended family 0"},
      {"GenuineIntel", 0x1F, 2, "", "family 15 with extended family 1 matches nothing"},
      {"GenuineIntel", 6, 12, "", "a model the table does not list"},
      {"AuthenticAMD", 15, 5, "AMD Athlon 64 FX / Opteron", "the last row"},
      {"CentaurHauls", 6, 9, "", "only Intel and AMD have names"},
      {"GenuineIntel ", 6, 1, "", "the vendor string is compared whole"},
  };
  // The second, fifth and sixth arguments stay the same in all cases; the next test passes zeros
  // there and still expects the names.
  for (const TNameCase& c : cases)
    EXPECT_EQ(GetCPUName(c.VendorString, 3, c.Family, c.Model, 15, 123.4), c.Name) << c.Why;
}

// Fails when two rows share vendor, family and model but differ in name, since one lookup can
// return only one of them.
TEST(GetCPUName, EveryTableRowIsFoundUnderItsOwnKey) {
  for (const TCPUNameRow& row : CPUNameTable()) {
    const std::string found = GetCPUName(row.VendorString, 0, row.Family, row.Model, 0, 0);
    EXPECT_EQ(found, row.Name) << row.VendorString << " " << row.Family << " " << row.Model
                               << " is shadowed by an earlier row";
  }
}

TEST(SystemInfoCPUDetails, NamesTheVendorThenTheVectorExtensionsInOrder) {
  TCPU cpu{};
  cpu.Vendor = cvIntel;
  // Included out of order on purpose, to show that the text has an order of its own; isX64 and
  // is3DNow must leave no trace in it.
  for (TInstructions extension : {isSSE3, isSSE, isMMX, isSSE2, isX64, is3DNow}) cpu.InstructionSupport.Include(extension);
  EXPECT_EQ(SystemInfoCPUDetails(cpu), "Intel MMX SSE SSE2 SSE3");
  EXPECT_EQ(SystemInfoCPUDetails(TCPU{}), "Unknown");
}

}  // namespace
}  // namespace quarvel::testing
