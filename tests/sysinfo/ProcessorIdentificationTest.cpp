/*
 * Runs small recorded processors through GetCPUInfo and checks the vendor, signature, family and
 * model, extensions and cache sizes it returns, then the target and text derived from them. Most
 * tests go through Identify, which builds a processor and clock for one call and returns only the
 * finished TCPU, so a row lists just the leaves its rule needs. A few call a single step directly,
 * such as ApplyCacheDescriptor. InitTarnwickCPUID writes the globals CPU and TarnwickTarget, which
 * outlive the test that calls it.
 */
#include "sysinfo/ProcessorIdentification.h"

#include <gtest/gtest.h>

#include "ReplayMachine.h"
#include "sysinfo/CacheDescriptors.h"
#include "sysinfo/TarnwickCPUID.h"

namespace quarvel::testing {
namespace {

TCPU Identify(TRecordedProcessor Recording) {
  ReplayClock clock;
  ReplayProcessor processor(std::move(Recording), clock);
  return GetCPUInfo(processor);
}

// Comparing against a whole set makes an extra member fail a test just as a missing one does.
TInstructionSupport Support(std::initializer_list<TInstructions> Members) {
  TInstructionSupport set;
  for (TInstructions member : Members) set.Include(member);
  return set;
}

struct TVendorCase {
  const char* VendorString;
  TVendor Vendor;
  const char* Display;
};

TEST(GetCPUVendor, MatchesTheWholeVendorStringCaseSensitively) {
  // A vendor string is 12 bytes, so the trailing blank of the UMC and SiS strings is part of the
  // match; the UMC text without it has 11 characters and is unknown.
  const TVendorCase cases[] = {
      {"AuthenticAMD", cvAMD, "AMD"},          {"CentaurHauls", cvCentaur, "Centaur (VIA)"},
      {"CyrixInstead", cvCyrix, "Cyrix"},      {"GenuineIntel", cvIntel, "Intel"},
      {"GenuineTMx86", cvTransmeta, "Transmeta"}, {"NexGenDriven", cvNexGen, "NexGen"},
      {"RiseRiseRise", cvRise, "Rise"},        {"UMC UMC UMC ", cvUMC, "UMC"},
      {"Geode by NSC", cvNSC, "National Semiconductor"}, {"SiS SiS SiS ", cvSiS, "SiS"},
      {"UMC UMC UMC", cvUnknown, "Unknown"},   {"genuineintel", cvUnknown, "Unknown"},
      {"", cvUnknown, "Unknown"},              {"AMDisbetter!", cvUnknown, "Unknown"},
  };
  for (const TVendorCase& c : cases) {
    const TCPU cpu = Identify({.Leaves = {Leaf0(0, c.VendorString)}});
    EXPECT_EQ(cpu.Vendor, c.Vendor) << '"' << c.VendorString << '"';
    EXPECT_EQ(VendorStr[cpu.Vendor], c.Display) << '"' << c.VendorString << '"';
  }
}

TEST(GetCPUInfo, WithoutCpuIdOnlyTheFpuProbeCounts) {
  // Leaf 0 is recorded but must not be read without CPUID, hence the unknown vendor below.
  const TCPU withFpu = Identify({.Leaves = {Leaf0(1, "GenuineIntel")}, .HasCpuId = false});
  EXPECT_EQ(withFpu.Vendor, cvUnknown);
  EXPECT_EQ(withFpu.Signature, 0u);
  EXPECT_EQ(withFpu.InstructionSupport, Support({isFPU}));
  EXPECT_EQ(GetTarnwickTarget(withFpu), twtRTLReplacement);

  // The status word still holds the preset, so no FPU answered, and the result must equal an empty
  // TCPU.
  const TCPU noFpu = Identify({.HasCpuId = false, .Fpu = {FPU_PROBE_PRESET, 0}});
  EXPECT_EQ(noFpu, TCPU{});
  // A status word of 0 with a control word that did not come from FNINIT.
  EXPECT_EQ(Identify({.HasCpuId = false, .Fpu = {0, 0x137F}}).InstructionSupport, Support({}));
}

TEST(IsCPUID_Available, TogglesTheIdFlagAndPutsTheFlagsBack) {
  ReplayClock clock;
  ReplayProcessor processor({.HasCpuId = true}, clock);
  const uint64_t before = processor.ReadFlags();
  EXPECT_TRUE(IsCPUID_Available(processor));
  EXPECT_EQ(processor.ReadFlags(), before);
  ReplayProcessor old({.HasCpuId = false}, clock);
  EXPECT_FALSE(IsCPUID_Available(old));
}

TEST(GetCPUInfo, HighestLeafZeroIdentifiesTheVendorOnly) {
  // Leaf 1 is recorded, but a highest leaf of 0 forbids reading it. Even isFPU stays out: once
  // CPUID exists, the separate FPU probe no longer supplies that member.
  const TCPU cpu = Identify({.Leaves = {Leaf0(0, "CyrixInstead"), Leaf1(0x543, 0, {cfFPU, cfCMOV})}});
  EXPECT_EQ(cpu.Vendor, cvCyrix);
  EXPECT_EQ(cpu.Signature, 0u);
  EXPECT_TRUE(cpu.InstructionSupport.Empty());
  EXPECT_EQ(GetTarnwickTarget(cpu), twtRTLReplacement);
}

TEST(GetCPUInfo, AFailureKeepsWhatWasFoundBefore) {
  // The failure strikes at the first extended leaf, after leaves 0 and 1 were read. GetCPUInfo
  // must keep the error to itself and return what those two gave.
  const TCPU cpu = Identify({.Leaves = {Leaf0(1, "GenuineIntel"), Leaf1(0x6F6, 0, {cfFPU, cfCMOV, cfSSE2})},
                             .FailingLeaf = 0x80000000});
  EXPECT_EQ(cpu.Vendor, cvIntel);
  EXPECT_EQ(cpu.Signature, 0x6F6u);
  EXPECT_EQ(cpu.InstructionSupport, Support({isFPU, isCMOV, isSSE2}));
}

TEST(GetCPUFeatures, ExtendsFamilyAndModelOnlyForFamily15) {
  struct Case {
    uint32_t Signature;
    uint8_t EffFamily, EffModel, EffModelBasic;
    const char* Why;
  };
  // Worked out: 0x00020FB1 has model 11 and extended model 2, so 2 * 16 + 11 = 43, while
  // EffModelBasic stays 11. 0x000306A9 would give 58 if family 6 were extended too. 0x0FF00F00
  // gives 15 + 255 = 270, which is 14 in 8 bits.
  const Case cases[] = {
      {0x00020FB1, 15, 43, 11, "family 15: extended model 2 adds 32"},
      {0x00100F21, 16, 2, 2, "family 15 with extended family 1"},
      {0x000306A9, 6, 10, 10, "family 6 ignores the extended model"},
      {0x0FF00F00, 14, 0, 0, "extended family 255 wraps the 8-bit family"},
  };
  for (const Case& c : cases) {
    const TCPU cpu = Identify({.Leaves = {Leaf0(1, "GenuineIntel"), Leaf1(c.Signature, 0, {})}});
    EXPECT_EQ(cpu.Signature, c.Signature) << c.Why;
    EXPECT_EQ(cpu.EffFamily, c.EffFamily) << c.Why;
    EXPECT_EQ(cpu.EffModel, c.EffModel) << c.Why;
    EXPECT_EQ(cpu.EffModelBasic, c.EffModelBasic) << c.Why;
  }
}

TEST(GetCPUFeatures, IntelLosesSepBelowTheFirstSignatureThatHasIt) {
  struct Case {
    const char* Vendor;
    uint32_t Signature;
    bool KeepsSEP;
    const char* Why;
  };
  // The signature is compared as one number once its reserved bits are cleared: 0xF0000632 and
  // 0xC632 both shrink to 0x632, which is 1586, and lose SEP. 0x1632 keeps its type bit and so
  // lies above 1587.
  const Case cases[] = {
      {"GenuineIntel", 1586, false, "0x632: one stepping too early"},
      {"GenuineIntel", 1587, true, "0x633: the first with SEP"},
      {"GenuineIntel", 0x612, false, "a Pentium Pro"},
      {"GenuineIntel", 0x543, false, "family 5"},
      {"GenuineIntel", 0xF0000632, false, "reserved bits 28..31 do not count"},
      {"GenuineIntel", 0x0000C632, false, "reserved bits 14 and 15 do not count"},
      {"GenuineIntel", 0x00001632, true, "the processor type counts"},
      {"AuthenticAMD", 0x612, true, "the rule is Intel's alone"},
  };
  for (const Case& c : cases) {
    const TCPU cpu = Identify({.Leaves = {Leaf0(1, c.Vendor), Leaf1(c.Signature, 0, {cfSEP})}});
    EXPECT_EQ(cpu.InstructionSupport.Contains(isSEP), c.KeepsSEP) << c.Why;
  }
}

TEST(GetCPUFeatures, MonitorOnlyOnIntel) {
  // CX16 comes from the same leaf and is the control: it must survive where MONITOR is dropped.
  const TCPU intel = Identify({.Leaves = {Leaf0(1, "GenuineIntel"), Leaf1(0xF34, 0, {cfMON, cfCX16})}});
  EXPECT_EQ(intel.InstructionSupport, Support({isMONITOR, isCX16}));
  const TCPU amd = Identify({.Leaves = {Leaf0(1, "AuthenticAMD"), Leaf1(0xF34, 0, {cfMON, cfCX16})}});
  EXPECT_EQ(amd.InstructionSupport, Support({isCX16}));
}

TEST(GetCPUExtendedFeatures, AddsLongModeAndTheAmdExtensionsForEveryVendor) {
  // cefMMX and ceNX add no member, so isMMX is absent from the expected set.
  const TCPU cpu = Identify({.Leaves = {Leaf0(1, "GenuineTMx86"), Leaf1(0x543, 0, {}), ExtendedMax(0x80000001),
                                        ExtendedFeatures({cefLM, cefExMMX, cefEx3DNow, cef3DNow, cefMMX, ceNX})}});
  EXPECT_EQ(cpu.InstructionSupport, Support({isX64, isExMMX, isEx3DNow, is3DNow}));
}

TEST(VerifyOSSupportForXMMRegisters, AFaultingProbeRemovesAllThreeSseMembers) {
  // The leaf claims SSE to SSE3, yet the target drops to blended MMX because it is chosen after
  // the probe.
  const TCPU cpu = Identify(
      {.Leaves = {Leaf0(1, "GenuineIntel"), Leaf1(0x673, 0, {cfFPU, cfCMOV, cfMMX, cfSSE, cfSSE2, cfSSE3})},
       .XmmFaults = true});
  EXPECT_EQ(cpu.InstructionSupport, Support({isFPU, isCMOV, isMMX}));
  EXPECT_EQ(GetTarnwickTarget(cpu), twtBlendedMMX);
}

struct TTargetCase {
  const char* Vendor;
  uint32_t Signature;
  // An initializer_list does not own its elements. They live as long as the local array of cases,
  // so a row copied elsewhere must not outlast that array.
  std::initializer_list<TCpuFeatures> Features;
  TTarnwickTarget Target;
  const char* Why;
};

TEST(GetTarnwickTarget, ModelClassesReplaceTheBlendedClass) {
  // Features are picked so that a missed model class shows: 0x06D8 with SSE2 would otherwise come
  // out as blended SSE2. SSE2 alone is enough for that blended class, while blended IA32 needs FPU
  // and CMOV together. 0x00100F21 has effective family 15 + 1 = 16, so the AMD classes of family
  // 15 do not apply.
  const TTargetCase cases[] = {
      {"GenuineIntel", 0x0F29, {}, twtP4N, "Northwood whatever its extensions"},
      {"GenuineIntel", 0x06F6, {cfFPU, cfCMOV, cfMMX, cfSSE, cfSSE2}, twtBlendedSSE2, "family 6 model 15"},
      {"GenuineIntel", 0x06D8, {cfSSE2}, twtPMD, "Dothan, not blended SSE2"},
      {"GenuineIntel", 0x06E8, {cfSSE2}, twtPMY, "Yonah"},
      {"GenuineIntel", 0x0F07, {}, twtP4N, "family 15 model 0"},
      {"GenuineIntel", 0x0F12, {}, twtP4N, "family 15 model 1"},
      {"GenuineIntel", 0x0F34, {cfSSE2}, twtBlendedSSE2, "family 15 model 3 has no class"},
      {"GenuineIntel", 0x0F41, {cfSSE}, twtBlendedSSE, "family 15 model 4 has no class"},
      {"GenuineIntel", 0x0F62, {}, twtP4R, "Presler"},
      {"AuthenticAMD", 0x00020FB1, {cfSSE3}, twtAmd64_SSE3, "model 11 with SSE3"},
      {"AuthenticAMD", 0x00000F31, {cfSSE3}, twtAmd64_SSE3, "model 3 with SSE3"},
      {"AuthenticAMD", 0x00020FB1, {cfSSE2}, twtAmd64, "model 11 without SSE3"},
      {"AuthenticAMD", 0x00000F48, {cfSSE3}, twtAmd64, "another model"},
      {"AuthenticAMD", 0x00100F21, {cfSSE2}, twtBlendedSSE2, "extended family 1 stays blended"},
      {"AuthenticAMD", 0x0642, {cfFPU, cfCMOV}, twtBlendedIA32, "FPU and CMOV"},
      {"AuthenticAMD", 0x0642, {cfFPU, cfMMX}, twtRTLReplacement, "no CMOV"},
      {"CentaurHauls", 0x0F29, {cfFPU, cfCMOV, cfMMX}, twtBlendedMMX, "other vendors get no model class"},
      {"AMDisbetter!", 0x0F29, {cfSSE2}, twtBlendedSSE2, "an unknown vendor gets no model class"},
  };
  for (const TTargetCase& c : cases) {
    const TCPU cpu = Identify({.Leaves = {Leaf0(1, c.Vendor), Leaf1(c.Signature, 0, c.Features)}});
    EXPECT_EQ(TarnwickTargetStr[GetTarnwickTarget(cpu)], TarnwickTargetStr[c.Target]) << c.Why;
  }
}

TEST(CpuString, NamesBlendedClassesWithVendorFamilyAndModel) {
  TCPU cpu{};
  cpu.Vendor = cvCentaur;
  cpu.EffFamily = 6;
  cpu.EffModel = 9;
  EXPECT_EQ(CpuString(twtBlendedSSE, cpu), "Blended_SSE_Centaur (VIA)_F6_M9");
  EXPECT_EQ("PosEx_1.6.4_Validation_" + CpuString(twtBlendedSSE, cpu) + ".txt",
            "PosEx_1.6.4_Validation_Blended_SSE_Centaur (VIA)_F6_M9.txt");
  cpu.Vendor = cvIntel;
  cpu.EffModel = 15;
  EXPECT_EQ(CpuString(twtBlendedSSE2, cpu), "Blended_SSE2_Intel_F6_M15");
  EXPECT_EQ(CpuString(twtRTLReplacement, cpu), "RTLReplacement_Intel_F6_M15");
  // The processor passed in is still family 6 model 15; a model class prints its bare name and
  // ignores it.
  EXPECT_EQ(CpuString(twtPMY, cpu), "Yonah");
  EXPECT_EQ(CpuString(twtAmd64_SSE3, cpu), "AMD_64X2");
}

TEST(InitTarnwickCPUID, FillsTheGlobalsThatCpuStringReads) {
  ReplayClock clock;
  ReplayProcessor processor({.Leaves = {Leaf0(1, "CentaurHauls"), Leaf1(0x698, 0, {cfFPU, cfCMOV, cfMMX, cfSSE})}},
                            clock);
  InitTarnwickCPUID(processor);
  EXPECT_EQ(CPU.Vendor, cvCentaur);
  EXPECT_EQ(TarnwickTarget, twtBlendedSSE);
  EXPECT_EQ(CpuString(), "Blended_SSE_Centaur (VIA)_F6_M9");
  // Refills the globals from the real processor, so that later tests do not see the Centaur
  // recording. The checks above must stay EXPECT: a failing ASSERT would return before this call.
  InitTarnwickCPUID();
}

// Leaf-2 cases: descriptor bytes after the query count, the vendor, the
// expected sizes.
struct TDescriptorCase {
  const char* Vendor;
  std::initializer_list<uint8_t> Bytes;
  uint16_t Code, Data, L2, L3;
  const char* Why;
};

TEST(GetProcessorCacheInfo, AppliesDescriptorsInOrder) {
  // In the first row 0x22 sets L3 to 512, 0x40 finds L2 still 0 and does nothing, and 0x41 sets L2
  // to 128. With the last two swapped, 0x40 finds L2 known and sets L3 to 0. In the last row 0x87
  // is the top byte of EAX, so its high bit is bit 31, and it still counts.
  const TDescriptorCase cases[] = {
      {"GenuineIntel", {0x01, 0x22, 0x40, 0x41}, 0, 0, 128, 512, "0x40 before any L2 leaves L3 alone"},
      {"GenuineIntel", {0x01, 0x22, 0x41, 0x40}, 0, 0, 128, 0, "0x40 after an L2 clears L3"},
      {"GenuineIntel", {0x01, 0x41, 0x43}, 0, 0, 512, 0, "the later descriptor wins"},
      {"GenuineIntel", {0x01, 0x43, 0x41}, 0, 0, 128, 0, "the later descriptor wins the other way"},
      {"GenuineIntel", {0x01, 0x70, 0x80, 0x2C}, 12, 32, 0, 0, "0x70 is a trace cache, 0x80 not Intel's"},
      {"CyrixInstead", {0x01, 0x70, 0x80}, 8, 8, 0, 0, "Cyrix: 0x70 is no cache, 0x80 is 8+8"},
      {"Geode by NSC", {0x01, 0x80, 0x70}, 8, 8, 0, 0, "NSC like Cyrix"},
      {"GenuineIntel", {0x00, 0x41, 0x30}, 0, 0, 0, 0, "a query count of 0 makes no pass"},
      {"GenuineIntel", {0x01, 0x00, 0x00, 0x87, 0x8A}, 0, 0, 1024, 0,
       "a byte in bit 31's position counts; an unknown byte changes nothing"},
  };
  for (const TDescriptorCase& c : cases) {
    const TCPU cpu = Identify({.Leaves = {Leaf0(2, c.Vendor), Leaf2(c.Bytes)}});
    EXPECT_EQ(cpu.CodeL1CacheSize, c.Code) << c.Why;
    EXPECT_EQ(cpu.DataL1CacheSize, c.Data) << c.Why;
    EXPECT_EQ(cpu.L2CacheSize, c.L2) << c.Why;
    EXPECT_EQ(cpu.L3CacheSize, c.L3) << c.Why;
  }
}

TEST(GetProcessorCacheInfo, QueriesAgainForEveryFurtherPass) {
  // The first byte, 3, asks for three passes, and each recording holds one descriptor for a
  // different cache; a single query would leave two of the sizes at 0.
  const TCPU cpu = Identify({.Leaves = {Leaf0(2, "GenuineIntel"), Leaf2({0x03, 0x41}), Leaf2({0x03, 0x06}),
                                        Leaf2({0x03, 0x29})}});
  EXPECT_EQ(cpu.L2CacheSize, 128);
  EXPECT_EQ(cpu.CodeL1CacheSize, 8);
  EXPECT_EQ(cpu.L3CacheSize, 4096);
}

TEST(GetProcessorCacheInfo, EveryTableRowSetsItsField) {
  for (const TCacheDescriptorRow& row : CacheDescriptorTable()) {
    TCPU cpu{};
    cpu.Vendor = row.Condition == DescriptorCondition::OnlyCyrixOrNSC ? cvCyrix : cvIntel;
    cpu.L2CacheSize = row.Condition == DescriptorCondition::WhenL2Known ? 256 : 0;
    // A nonzero start makes a row that sets L3 to 0 visible.
    cpu.L3CacheSize = 777;
    ApplyCacheDescriptor(row.Descriptor, cpu);
    // Indexed by row.Field below, so the order here must match the order of its enumerators.
    const uint16_t fields[] = {cpu.CodeL1CacheSize, cpu.DataL1CacheSize, cpu.L2CacheSize, cpu.L3CacheSize};
    EXPECT_EQ(fields[static_cast<int>(row.Field)], row.SizeKB) << std::hex << int(row.Descriptor);
  }
}

struct TExtendedCacheCase {
  const char* Vendor;
  uint32_t Signature;
  uint32_t L1ECX, L1EDX, L2ECX;
  uint16_t Code, Data, L2;
  const char* Why;
};

TEST(GetExtendedProcessorCacheInfo, ReadsLeaves80000005And80000006) {
  // L1 sizes are the top byte of a register: 0x40020140 >> 24 = 64. L2 is the upper half,
  // 0x01008140 >> 16 = 256, except that signature 0x630 on AMD is fixed at 64. For Centaur models
  // 7 and 8 the top byte counts instead: 0x40000000 gives 64, where the upper half would give
  // 16384.
  const TExtendedCacheCase cases[] = {
      {"AuthenticAMD", 0x642, 0x40020140, 0x40020140, 0x01008140, 64, 64, 256, "an Athlon"},
      {"AuthenticAMD", 0x630, 0x40020140, 0x40020140, 0x01008140, 64, 64, 64, "Duron A0 reports a wrong L2"},
      {"AuthenticAMD", 0x10630, 0, 0, 0x01008140, 0, 0, 64, "only the low 12 bits decide the Duron rule"},
      {"AuthenticAMD", 0x631, 0, 0, 0x01008140, 0, 0, 256, "the next stepping reports truly"},
      {"GenuineIntel", 0x630, 0x40020140, 0x40020140, 0x01008140, 0, 0, 256, "Intel takes no L1 from 80000005"},
      {"CyrixInstead", 0x630, 0x40020140, 0x40020140, 0x01008140, 0, 0, 256, "nor does Cyrix"},
      {"CentaurHauls", 0x670, 0, 0, 0x40000000, 0, 0, 64, "C3 Samuel 2: the top byte"},
      {"CentaurHauls", 0x680, 0, 0, 0x40000000, 0, 0, 64, "C3 Ezra: the top byte"},
      {"CentaurHauls", 0x690, 0, 0, 0x00404120, 0, 0, 64, "other C3: the upper half"},
  };
  for (const TExtendedCacheCase& c : cases) {
    const TCPU cpu = Identify({.Leaves = {Leaf0(1, c.Vendor), Leaf1(c.Signature, 0, {}), ExtendedMax(0x80000006),
                                          Leaf(0x80000005, 0, 0, c.L1ECX, c.L1EDX), Leaf(0x80000006, 0, 0, c.L2ECX, 0)}});
    EXPECT_EQ(cpu.CodeL1CacheSize, c.Code) << c.Why;
    EXPECT_EQ(cpu.DataL1CacheSize, c.Data) << c.Why;
    EXPECT_EQ(cpu.L2CacheSize, c.L2) << c.Why;
  }
}

TEST(GetExtendedProcessorCacheInfo, ReplacesTheLeaf2Value) {
  // The extended leaf is read after leaf 2 and overwrites its L2 size: 0x10008040 >> 16 = 0x1000,
  // or 4096 KB.
  const TCPU cpu = Identify({.Leaves = {Leaf0(2, "GenuineIntel"), Leaf1(0x6F6, 0, {}), Leaf2({0x01, 0x7D}),
                                        ExtendedMax(0x80000006), Leaf(0x80000006, 0, 0, 0x10008040, 0)}});
  EXPECT_EQ(cpu.L2CacheSize, 0x1000);
}

TEST(ToConfigDescriptor, LaysTheRegistersOutLowByteFirst) {
  // Each byte's value is its expected index, so a swapped register or byte order shows up at once.
  const TConfigDescriptor bytes = ToConfigDescriptor({0x03020100, 0x07060504, 0x0B0A0908, 0x0F0E0D0C});
  for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], i);
}

}  // namespace
}  // namespace quarvel::testing
