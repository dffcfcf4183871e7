/*
 * Holds a fixed table of recorded processors, each with the texts and the target that
 * identification must produce for it. An entry pairs the input, meaning CPUID leaves, APIC ids,
 * processor count and clock in kHz, with the expected description, extension list, target and
 * target name. The table is built once, on first use, and then shared read-only, either as a whole
 * or by looking up one machine by name. Because input and expectation sit side by side, a change
 * to a leaf usually calls for a change to the texts of the same entry.
 */
#include "RecordedMachines.h"

#include <stdexcept>
#include <string>

namespace quarvel::testing {
namespace {

// Signature 0x20FB1 has family field 15, so the extended model 2 joins model B and prints 2B. In
// 0x506E3 the family is 6, the extended model 5 is left out, and model E leads to Yonah. The clock
// 1'200'340 kHz prints as 1200.3 MHz. Eight logical processors at 2 per core and 2 cores per
// package give 4 cores and 2 packages; a count of logical CPUs or cores is printed only where
// there is more than one per core or per package. With XmmFaults set, the SSE flags in leaf 1 must
// not reach the extension list.
std::vector<TRecordedMachine> Record() {
  return {
      {"AthlonThunderbirdWithoutBrandString",
       {.Leaves = Leaves({{Leaf0(1, "AuthenticAMD"), Leaf1(0x642, 0, {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX}),
                 ExtendedMax(0x80000001), ExtendedFeatures({cefExMMX, cefEx3DNow, cef3DNow})}})},
       1, 1'200'340,
       "AMD Athlon [Thunderbird] (AuthenticAMD, type 0, family 6, model 4, stepping 2), 1200.3 MHz",
       "AMD MMX", twtBlendedMMX, "Blended_MMX_AMD_F6_M4"},

      {"Pentium4NorthwoodWithoutBrandString",
       {.Leaves = Leaves({{Leaf0(2, "GenuineIntel"),
                 Leaf1(0x0F29, 0, {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE, cfSSE2}),
                 Leaf2({0x01, 0x50, 0x5B, 0x66, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x70, 0x7B, 0x00}),
                 ExtendedMax(0x80000000)}})},
       1, 2'400'120,
       "Pentium 4 [Northwood] (GenuineIntel, type 0, family 00F, model 02, stepping 9), 2400.1 MHz",
       "Intel MMX SSE SSE2", twtP4N, "Northwood"},

      {"HighestStandardLeafZero",
       {.Leaves = Leaves({{Leaf0(0, "GenuineIntel")}})},
       1, 233'940, ", 233.9 MHz", "Intel", twtRTLReplacement, "RTLReplacement_Intel_F0_M0"},

      {"HyperThreadedSingleCorePrescott",
       {.Leaves = Leaves({{Leaf0(5, "GenuineIntel"),
                 Leaf1(0x0F34, LogicalPerPackage(2),
                       {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE, cfSSE2, cfHTT, cfSSE3, cfMON}),
                 Leaf4(1), ExtendedMax(0x80000008), Leaf(0x80000006, 0, 0, 0x04008040, 0)},
                BrandLeaves("              Intel(R) Pentium(R) 4 CPU 3.00GHz")}),
        .ApicIds = {0, 1}},
       2, 2'992'500,
       "Intel(R) Pentium(R) 4 CPU 3.00GHz (GenuineIntel, type 0, family 00F, model 03, stepping 4), 2992.5 MHz, "
       "2 logical CPUs, 1 physical CPUs",
       "Intel MMX SSE SSE2 SSE3", twtBlendedSSE2, "Blended_SSE2_Intel_F15_M3"},

      {"DualCorePentiumDWithoutHyperThreading",
       {.Leaves = Leaves({{Leaf0(6, "GenuineIntel"),
                 Leaf1(0x0F62, LogicalPerPackage(2),
                       {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE, cfSSE2, cfHTT, cfSSE3}),
                 Leaf4(2), ExtendedMax(0x80000008), ExtendedFeatures({cefLM})},
                BrandLeaves("Intel(R) Pentium(R) D CPU 3.40GHz")}),
        .ApicIds = {0, 1}},
       2, 3'400'010,
       "Intel(R) Pentium(R) D CPU 3.40GHz (GenuineIntel, type 0, family 00F, model 06, stepping 2), 3400.0 MHz, "
       "2 CPU cores, 1 physical CPUs",
       "Intel MMX SSE SSE2 SSE3", twtP4R, "Presler"},

      {"TwoHyperThreadedDualCoreXeonPackages",
       {.Leaves = Leaves({{Leaf0(6, "GenuineIntel"),
                 Leaf1(0x0F68, LogicalPerPackage(4),
                       {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE, cfSSE2, cfHTT, cfSSE3}),
                 Leaf4(2), ExtendedMax(0x80000008), ExtendedFeatures({cefLM})},
                BrandLeaves("Intel(R) Xeon(TM) CPU 3.00GHz")}),
        .ApicIds = {0, 1, 2, 3, 4, 5, 6, 7}},
       8, 3'000'000,
       "Intel(R) Xeon(TM) CPU 3.00GHz (GenuineIntel, type 0, family 00F, model 06, stepping 8), 3000.0 MHz, "
       "8 logical CPUs, 4 CPU cores, 2 physical CPUs",
       "Intel MMX SSE SSE2 SSE3", twtP4R, "Presler"},

      // Leaf 4 reports room for 8 core identifiers per package where 4 cores
      // exist, so logical / (per core * per package) would give 0 packages.
      {"CoreI7_6700KCountsEightCoreIdsPerPackage",
       {.Leaves = Leaves({{Leaf0(0x16, "GenuineIntel"),
                 Leaf1(0x506E3, LogicalPerPackage(16),
                       {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE, cfSSE2, cfHTT, cfSSE3, cfCX16}),
                 Leaf4(8), ExtendedMax(0x80000008), ExtendedFeatures({cefLM})},
                BrandLeaves("Intel(R) Core(TM) i7-6700K CPU @ 4.00GHz")}),
        .ApicIds = {0, 1, 2, 3, 4, 5, 6, 7}},
       8, 4'000'000,
       "Intel(R) Core(TM) i7-6700K CPU @ 4.00GHz (GenuineIntel, type 0, family 6, model E, stepping 3), "
       "4000.0 MHz, 8 logical CPUs, 4 CPU cores, 1 physical CPUs",
       "Intel MMX SSE SSE2 SSE3", twtPMY, "Yonah"},

      // The same package without hyper-threading: 4 / (1 * 8) would be 0.
      {"CoreI5_6600KWithoutHyperThreading",
       {.Leaves = Leaves({{Leaf0(0x16, "GenuineIntel"),
                 Leaf1(0x506E3, LogicalPerPackage(16),
                       {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE, cfSSE2, cfHTT, cfSSE3, cfCX16}),
                 Leaf4(8), ExtendedMax(0x80000008), ExtendedFeatures({cefLM})},
                BrandLeaves("Intel(R) Core(TM) i5-6600K CPU @ 3.50GHz")}),
        .ApicIds = {0, 2, 4, 6}},
       4, 3'500'000,
       "Intel(R) Core(TM) i5-6600K CPU @ 3.50GHz (GenuineIntel, type 0, family 6, model E, stepping 3), "
       "3500.0 MHz, 4 CPU cores, 1 physical CPUs",
       "Intel MMX SSE SSE2 SSE3", twtPMY, "Yonah"},

      // A virtual machine of 15 processors whose leaf 4 counts one core per
      // package and leaf 1 sixteen logical processors: the probe finds odd
      // identifiers, and 15 / 16 packages would give 0.
      {"XeonVirtualMachineWithFifteenProcessors",
       {.Leaves = Leaves({{Leaf0(0x0D, "GenuineIntel"),
                 Leaf1(0x50654, LogicalPerPackage(16),
                       {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE, cfSSE2, cfHTT, cfSSE3, cfCX16}),
                 Leaf4(1), ExtendedMax(0x80000008), ExtendedFeatures({cefLM})},
                BrandLeaves("Intel Xeon Processor (Skylake, IBRS)")}),
        .ApicIds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
       15, 2'096'000,
       "Intel Xeon Processor (Skylake, IBRS) (GenuineIntel, type 0, family 6, model 5, stepping 4), 2096.0 MHz, "
       "15 logical CPUs, 1 physical CPUs",
       "Intel MMX SSE SSE2 SSE3", twtBlendedSSE2, "Blended_SSE2_Intel_F6_M5"},

      {"Athlon64X2DualCore",
       {.Leaves = Leaves({{Leaf0(1, "AuthenticAMD"),
                 Leaf1(0x00020FB1, LogicalPerPackage(2),
                       {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE, cfSSE2, cfHTT, cfSSE3}),
                 ExtendedMax(0x80000018), ExtendedFeatures({cefLM, cefExMMX, cefEx3DNow, cef3DNow}),
                 Leaf(0x80000005, 0, 0, 0x40020140, 0x40020140), Leaf(0x80000006, 0, 0, 0x02008140, 0),
                 Leaf(0x80000008, 0x3028, 0, 0x01, 0)},
                BrandLeaves("AMD Athlon(tm) 64 X2 Dual Core Processor 4800+")}),
        .ApicIds = {0, 1}},
       2, 2'500'000,
       "AMD Athlon(tm) 64 X2 Dual Core Processor 4800+ (AuthenticAMD, type 0, family 00F, model 2B, stepping 1), "
       "2500.0 MHz, 2 CPU cores, 1 physical CPUs",
       "AMD MMX SSE SSE2 SSE3", twtAmd64_SSE3, "AMD_64X2"},

      {"CentaurNehemiahWithSSE",
       {.Leaves = Leaves({{Leaf0(1, "CentaurHauls"), Leaf1(0x698, 0, {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE}),
                 ExtendedMax(0x80000006), Leaf(0x80000005, 0, 0, 0x40040120, 0x40040120),
                 Leaf(0x80000006, 0, 0, 0x00404120, 0)},
                BrandLeaves("VIA Nehemiah")})},
       1, 1'002'340, "VIA Nehemiah (CentaurHauls, type 0, family 6, model 9, stepping 8), 1002.3 MHz",
       "Centaur (VIA) MMX SSE", twtBlendedSSE, "Blended_SSE_Centaur (VIA)_F6_M9"},

      {"IntelFamily6Model12WithoutBrandString",
       {.Leaves = Leaves({{Leaf0(2, "GenuineIntel"), Leaf1(0x6C1, 0, {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR})}})},
       1, 866'700, "GenuineIntel, type 0, family 6, model C, stepping 1, 866.7 MHz", "Intel MMX", twtBlendedMMX,
       "Blended_MMX_Intel_F6_M12"},

      {"PentiumIIIXeonModelTenPrintsA",
       {.Leaves = Leaves({{Leaf0(2, "GenuineIntel"),
                 Leaf1(0x6A1, 0, {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE})}})},
       1, 700'000, "Intel Pentium III Xeon (GenuineIntel, type 0, family 6, model A, stepping 1), 700.0 MHz",
       "Intel MMX SSE", twtBlendedSSE, "Blended_SSE_Intel_F6_M10"},

      {"PentiumMDothanOverdriveType",
       {.Leaves = Leaves({{Leaf0(2, "GenuineIntel"),
                 Leaf1(0x16D8, 0, {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE, cfSSE2})}})},
       1, 1'700'000,
       "Intel Pentium M [Dothan] (GenuineIntel, type 1, family 6, model D, stepping 8), 1700.0 MHz",
       "Intel MMX SSE SSE2", twtPMD, "Dothan"},

      {"UnknownVendorWithoutExtensions",
       {.Leaves = Leaves({{Leaf0(1, "AMDisbetter!"), Leaf1(0x543, 0, {cfFPU, cfTSC, cfCX8})}})},
       1, 166'000, "AMDisbetter!, type 0, family 5, model 4, stepping 3, 166.0 MHz", "Unknown",
       twtRTLReplacement, "RTLReplacement_Unknown_F5_M4"},

      {"OperatingSystemWithoutXmmSupport",
       {.Leaves = Leaves({{Leaf0(2, "GenuineIntel"),
                 Leaf1(0x673, 0, {cfFPU, cfTSC, cfCX8, cfSEP, cfCMOV, cfMMX, cfFXSR, cfSSE, cfSSE2, cfSSE3})}}),
        .XmmFaults = true},
       1, 500'000, "Intel Pentium III [Katmai] (GenuineIntel, type 0, family 6, model 7, stepping 3), 500.0 MHz",
       "Intel MMX", twtBlendedMMX, "Blended_MMX_Intel_F6_M7"},
  };
}

}  // namespace

// GoogleTest finds this overload by argument-dependent lookup when it prints a machine, for
// instance as a test parameter or in a failure message. The name alone identifies the entry;
// without the overload the output would fall back to a dump of the object's bytes. It has to stay
// outside the unnamed namespace above to be visible to other translation units. Out is
// dereferenced unchecked and must not be null.
void PrintTo(const TRecordedMachine& machine, std::ostream* Out) { *Out << machine.Name; }

// Each call returns the same vector, so references and pointers to its elements stay valid until
// static objects are destroyed at program exit. The vector is const, so one test cannot alter a
// recording that another test relies on; a test that needs a variation has to copy the entry
// first.
const std::vector<TRecordedMachine>& RecordedMachines() {
  // Initialised on the first call, not at program start, so a caller that runs during the
  // initialisation of another file's globals still finds the full table. The language makes this
  // initialisation thread-safe, and if Record throws, the next call tries again.
  static const std::vector<TRecordedMachine> machines = Record();
  return machines;
}

// Finds a machine by its exact, case-sensitive name with a linear search. The first match wins, so
// a second entry under the same name could never be reached here and names have to be unique. The
// result refers into the shared table and is not a copy, so it remains valid after the call.
const TRecordedMachine& RecordedMachine(std::string_view Name) {
  // The loop variable has to be a reference: with a copy, the returned reference would dangle as
  // soon as the function ended.
  for (const TRecordedMachine& machine : RecordedMachines())
    if (machine.Name == Name) return machine;
  // A misspelt or renamed machine ends the calling test with the name in the message, so callers
  // need no check for a missing entry. The explicit std::string is there to allow the
  // concatenation, because a string literal and a string_view cannot be joined with + directly.
  throw std::out_of_range("no recorded machine " + std::string(Name));
}

}  // namespace quarvel::testing
