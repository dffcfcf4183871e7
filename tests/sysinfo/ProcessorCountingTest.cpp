/*
 * Checks how logical processors, threads per core and cores per package are derived from recorded
 * CPUID leaves, for the Intel and the AMD method. A table of cases is replayed through a fresh
 * machine each, and both the counts and the processors that were probed are compared. The
 * remaining tests take the probe's failure paths through the Intel count, and call the routine
 * that reads one APIC id directly.
 */
#include "sysinfo/ProcessorCounting.h"

#include <gtest/gtest.h>

#include <system_error>

#include "ReplayMachine.h"

namespace quarvel::testing {
namespace {

// One recorded machine with its expected outcome. ApicIds is indexed by processor number, so a
// machine with gaps in its numbering needs entries for the missing numbers too. Expected lists
// logical processors, threads per core and cores per package in that order; an empty Probed means
// that no probe may run.
struct TCountCase {
  const char* Why;
  std::vector<TLeafRecord> Leaves;
  TRecordedSystem System;
  std::vector<uint32_t> ApicIds;
  bool Amd;
  TCpuCount Expected;
  std::vector<uint32_t> Probed;
};

// The expected figures follow from logical processors per package divided by cores per package.
// Two over two gives 1 and needs no probe, while two over one gives 2, which stands only if some
// processor shows an odd APIC id. With the online processors 0, 2, 4 and 6 the ids read are 0, 4,
// 8 and 12, all even, so 4 falls to 1. For AMD the low byte of ECX in leaf 80000008 holds cores
// minus one: 0x07 means 8 cores, and 16 over 8 gives 2.
std::vector<TCountCase> CountCases() {
  // Shared by several Intel cases, so that leaf 4, the online processors and the APIC ids make the
  // difference between them.
  const TLeafRecord htIntel = Leaf1(0xF34, LogicalPerPackage(2), {cfHTT});
  return {
      {"hyper-threaded single core: an odd APIC id keeps 2 per core",
       {Leaf0(5, "GenuineIntel"), htIntel, Leaf4(1)}, {.ProcessorCount = 2}, {0, 1}, false, {2, 2, 1}, {0, 1}},
      {"hyper-threading switched off: only even ids seen",
       {Leaf0(5, "GenuineIntel"), htIntel, Leaf4(1)}, {.ProcessorCount = 2}, {0, 2}, false, {2, 1, 1}, {0, 1}},
      {"one logical processor still reporting two per package: one probe, on processor 0",
       {Leaf0(5, "GenuineIntel"), htIntel, Leaf4(1)}, {.ProcessorCount = 1}, {0}, false, {1, 1, 1}, {0}},
      {"dual core without hyper-threading: no probe",
       {Leaf0(5, "GenuineIntel"), htIntel, Leaf4(2)}, {.ProcessorCount = 2}, {0, 1}, false, {2, 1, 2}, {}},
      {"leaf 4 sets the cores even without the hyper-threading flag",
       {Leaf0(4, "GenuineIntel"), Leaf1(0x6F6, LogicalPerPackage(4), {}), Leaf4(4)}, {.ProcessorCount = 4}, {},
       false, {4, 1, 4}, {}},
      {"more cores than logical processors per package: 1 per core, never 0",
       {Leaf0(4, "GenuineIntel"), Leaf1(0x6F6, LogicalPerPackage(2), {cfHTT}), Leaf4(4)}, {.ProcessorCount = 4},
       {0, 1, 2, 3}, false, {4, 1, 4}, {}},
      {"no standard leaves", {Leaf0(0, "GenuineIntel"), htIntel}, {.ProcessorCount = 3}, {}, false, {3, 1, 1}, {}},
      {"no logical count in EBX", {Leaf0(5, "GenuineIntel"), Leaf1(0xF34, 0, {cfHTT})}, {.ProcessorCount = 2},
       {0, 1}, false, {2, 1, 1}, {}},
      {"every online processor is probed, gaps in the numbering included",
       {Leaf0(5, "GenuineIntel"), Leaf1(0xF34, LogicalPerPackage(4), {cfHTT}), Leaf4(1)},
       {.ProcessorCount = 4, .Online = {0, 2, 4, 6}}, {0, 2, 4, 6, 8, 10, 12}, false, {4, 1, 1}, {0, 2, 4, 6}},
      {"pinning refused outside a processor set: the kernel's record of the identifiers decides",
       {Leaf0(5, "GenuineIntel"), Leaf1(0xF34, LogicalPerPackage(4), {cfHTT}), Leaf4(1)},
       {.ProcessorCount = 4, .Pinnable = {0, 1}}, {0, 2, 4, 7}, false, {4, 4, 1}, {0, 1, 2, 3}},
      {"more than 32 logical processors are all probed",
       {Leaf0(11, "GenuineIntel"), Leaf1(0x306F2, LogicalPerPackage(32), {cfHTT}), Leaf4(16)},
       {.ProcessorCount = 64}, std::vector<uint32_t>(64, 0), false, {64, 1, 16},
       [] {
         // The expected list is 0 to 63 in ascending order, and the vector comparison is sensitive
         // to that order.
         std::vector<uint32_t> all(64);
         for (uint32_t i = 0; i < 64; ++i) all[i] = i;
         return all;
       }()},
      {"AMD dual core", {Leaf0(1, "AuthenticAMD"), Leaf1(0x20FB1, LogicalPerPackage(2), {cfHTT}),
                         ExtendedMax(0x80000008), Leaf(0x80000008, 0, 0, 0x01, 0)},
       {.ProcessorCount = 2}, {0, 1}, true, {2, 1, 2}, {}},
      {"AMD with SMT", {Leaf0(1, "AuthenticAMD"), Leaf1(0x800F12, LogicalPerPackage(16), {cfHTT}),
                        ExtendedMax(0x80000008), Leaf(0x80000008, 0, 0, 0x07, 0)},
       {.ProcessorCount = 16}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, true, {16, 2, 8},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"AMD below leaf 80000008 keeps 1 and 1 despite the flag",
       {Leaf0(1, "AuthenticAMD"), Leaf1(0xF48, LogicalPerPackage(2), {cfHTT}), ExtendedMax(0x80000007),
        Leaf(0x80000008, 0, 0, 0x01, 0)},
       {.ProcessorCount = 2}, {0, 1}, true, {2, 1, 1}, {}},
      {"AMD ignores leaf 4", {Leaf0(4, "AuthenticAMD"), Leaf1(0xF48, 0, {}), Leaf4(4)}, {.ProcessorCount = 2}, {},
       true, {2, 1, 1}, {}},
      {"AMD without standard leaves", {Leaf0(0, "AuthenticAMD")}, {.ProcessorCount = 2}, {}, true, {2, 1, 1}, {}},
  };
}

TEST(CountCPUs, CountsByTheVendorsMethod) {
  for (const TCountCase& c : CountCases()) {
    // A new machine for each case keeps the list of probed processors from carrying over into the
    // next one.
    ReplayMachine machine({.Leaves = c.Leaves, .ApicIds = c.ApicIds}, c.System);
    TCpuCount count{};
    if (c.Amd)
      CountCPUsAMD(machine.M(), count);
    else
      CountCPUsIntel(machine.M(), count);
    EXPECT_EQ(count.Log, c.Expected.Log) << c.Why;
    EXPECT_EQ(count.LogPerCore, c.Expected.LogPerCore) << c.Why;
    EXPECT_EQ(count.CorePerPhys, c.Expected.CorePerPhys) << c.Why;
    // Equal counts alone would not show whether a probe ran, since a probe that finds only even
    // ids also ends at 1 per core.
    EXPECT_EQ(machine.System().Probed(), c.Probed) << c.Why;
  }
}

// Two logical processors over one core make the count depend on a probe, so the timeout is
// actually met. The error has to pass through CountCPUsIntel instead of turning into a count.
TEST(CheckHTEnabled, AFailedProbeRaisesThroughTheCount) {
  ReplayMachine machine({.Leaves = {Leaf0(5, "GenuineIntel"), Leaf1(0xF34, LogicalPerPackage(2), {cfHTT}), Leaf4(1)},
                         .ApicIds = {0, 1}},
                        {.ProcessorCount = 2, .ProbeTimesOut = true});
  TCpuCount count{};
  EXPECT_THROW(CountCPUsIntel(machine.M(), count), std::system_error);
}

TEST(CheckHTEnabled, ARefusedPinWithoutTheKernelsRecordRaisesTheRefusal) {
  // Processor 1 is online but cannot be pinned, and no recorded identifiers exist to answer in its
  // place.
  ReplayMachine machine({.Leaves = {Leaf0(5, "GenuineIntel"), Leaf1(0xF34, LogicalPerPackage(2), {cfHTT}), Leaf4(1)},
                         .ApicIds = {0, 1}},
                        {.ProcessorCount = 2, .Pinnable = {0}, .ApicIdsRecorded = false});
  TCpuCount count{};
  try {
    CountCPUsIntel(machine.M(), count);
    FAIL() << "a refused pin without a record must not count";
  } catch (const std::system_error& error) {
    // The comparison with std::errc goes through the portable error condition, so it holds for the
    // system's own EINVAL code.
    EXPECT_EQ(error.code(), std::errc::invalid_argument);
  }
}

TEST(CheckHTEnabledThread, StoresTheInitialApicIdOfItsProcessor) {
  ReplayClock clock;
  // The initial APIC id is the top byte of EBX in leaf 1: 0xAB020800 shifted right by 24 is 0xAB.
  ReplayProcessor processor({.Leaves = {Leaf1(0xF34, 0xAB020800, {})}, .ApicIds = {4, 9}}, clock);
  uint32_t slot = 0;
  CheckHTEnabledThread(processor, &slot);
  EXPECT_EQ(slot, 0xABu) << "outside a probe the recorded EBX answers";
  // From here on the id comes from the second ApicIds entry, 9, and no longer from the recorded
  // EBX.
  processor.SetCurrentProcessor(1);
  CheckHTEnabledThread(processor, &slot);
  EXPECT_EQ(slot, 9u);
}

}  // namespace
}  // namespace quarvel::testing
