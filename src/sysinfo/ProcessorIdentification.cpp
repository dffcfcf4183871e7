#include "sysinfo/ProcessorIdentification.h"

#include <cstring>

#include "platform/FaultGuard.h"
#include "sysinfo/CacheDescriptors.h"

namespace quarvel {
namespace {

constexpr uint32_t EXTENDED_FEATURES_LEAF = 0x80000001;
constexpr uint32_t L1_CACHE_LEAF = 0x80000005;
constexpr uint32_t L2_CACHE_LEAF = 0x80000006;
constexpr uint32_t SEP_SIGNATURE_MASK = 0x0FFF3FFF;  // drops reserved bits 14, 15, 28..31
constexpr uint32_t LOW_SIGNATURE_MASK = 0xFFF;        // family, model, stepping
constexpr uint16_t FPU_CONTROL_MASK = 0x103F;
constexpr uint16_t FPU_CONTROL_AFTER_INIT = 0x3F;

struct TFeatureToInstruction {
  TCpuFeatures Feature;
  TInstructions Instruction;
};

// Leaf-1 features that carry over one to one (isMONITOR is Intel's alone).
constexpr TFeatureToInstruction LEAF1_INSTRUCTIONS[] = {
    {cfFPU, isFPU}, {cfTSC, isTSC},   {cfCX8, isCX8},   {cfSEP, isSEP},   {cfCMOV, isCMOV},
    {cfFXSR, isFXSR}, {cfMMX, isMMX}, {cfSSE, isSSE},   {cfSSE2, isSSE2}, {cfSSE3, isSSE3},
    {cfCX16, isCX16},
};

struct TExtendedFeatureToInstruction {
  TCpuExtendedFeatures Feature;
  TInstructions Instruction;
};

constexpr TExtendedFeatureToInstruction EXTENDED_INSTRUCTIONS[] = {
    {cefLM, isX64}, {cefExMMX, isExMMX}, {cefEx3DNow, isEx3DNow}, {cef3DNow, is3DNow},
};

// One query's result as a value.
TRegisters GetCPUID(IProcessorSource& Source, uint32_t Param) {
  TRegisters registers{};
  GetCPUID(Source, Param, registers);
  return registers;
}

uint32_t Bits(uint32_t value, unsigned low, unsigned count) { return (value >> low) & ((1u << count) - 1); }

}  // namespace

TConfigDescriptor ToConfigDescriptor(const TRegisters& Registers) {
  TConfigDescriptor bytes{};
  const uint32_t words[] = {Registers.EAX, Registers.EBX, Registers.ECX, Registers.EDX};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
  return bytes;
}

std::string VendorStringOf(const TRegisters& Leaf0) {
  std::string text(12, '\0');
  const uint32_t words[] = {Leaf0.EBX, Leaf0.EDX, Leaf0.ECX};
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(words[i / 4] >> (8 * (i % 4)));
  return text;
}

TVendor VendorOfString(const std::string& VendorString) {
  // Walk down from the last vendor; cvUnknown's empty string never matches.
  for (int vendor = cvSiS; vendor > cvUnknown; --vendor)
    if (VendorIDString[vendor] == VendorString) return static_cast<TVendor>(vendor);
  return cvUnknown;
}

void GetCPUID(IProcessorSource& Source, uint32_t Param, TRegisters& Registers) { Registers = Source.CpuId(Param); }

bool IsCPUID_Available(IProcessorSource& Source) {
  const uint64_t original = Source.ReadFlags();
  Source.WriteFlags(original ^ ID_FLAG);
  const uint64_t toggled = Source.ReadFlags();
  Source.WriteFlags(original);
  return ((toggled ^ original) & ID_FLAG) != 0;
}

bool IsFPU_Available(IProcessorSource& Source) {
  const TFpuProbeWords words = Source.ProbeFPU();
  if (words.StatusWord != 0) return false;
  return (words.ControlWord & FPU_CONTROL_MASK) == FPU_CONTROL_AFTER_INIT;
}

void GetCPUVendor(IProcessorSource& Source, TCPU& Cpu) { Cpu.Vendor = VendorOfString(VendorStringOf(GetCPUID(Source, 0))); }

void GetCPUFeatures(IProcessorSource& Source, TCPU& Cpu) {
  const TRegisters leaf1 = GetCPUID(Source, 1);
  Cpu.Signature = leaf1.EAX;
  Cpu.EffFamily = static_cast<uint8_t>(Bits(leaf1.EAX, 8, 4));
  Cpu.EffModel = Cpu.EffModelBasic = static_cast<uint8_t>(Bits(leaf1.EAX, 4, 4));
  // Only family 15 extends family and model; others ignore the extended fields.
  if (Cpu.EffFamily == 15) {
    Cpu.EffFamily = static_cast<uint8_t>(Cpu.EffFamily + Bits(leaf1.EAX, 20, 8));
    Cpu.EffModel = static_cast<uint8_t>(Cpu.EffModel + 16 * Bits(leaf1.EAX, 16, 4));
  }

  const TCpuFeatureSet features = TCpuFeatureSet::FromBits(uint64_t{leaf1.ECX} << 32 | leaf1.EDX);
  for (const TFeatureToInstruction& row : LEAF1_INSTRUCTIONS)
    if (features.Contains(row.Feature)) Cpu.InstructionSupport.Include(row.Instruction);
  // Early Intel parts report SEP without supporting it.
  if (Cpu.Vendor == cvIntel && (Cpu.Signature & SEP_SIGNATURE_MASK) < IntelLowestSEPSupportSignature)
    Cpu.InstructionSupport.Exclude(isSEP);
  if (Cpu.Vendor == cvIntel && features.Contains(cfMON)) Cpu.InstructionSupport.Include(isMONITOR);
}

void GetCPUExtendedFeatures(IProcessorSource& Source, TCPU& Cpu) {
  const TCpuExtendedFeatureSet features = TCpuExtendedFeatureSet::FromBits(GetCPUID(Source, EXTENDED_FEATURES_LEAF).EDX);
  for (const TExtendedFeatureToInstruction& row : EXTENDED_INSTRUCTIONS)
    if (features.Contains(row.Feature)) Cpu.InstructionSupport.Include(row.Instruction);
}

void GetProcessorCacheInfo(IProcessorSource& Source, TCPU& Cpu) {
  TConfigDescriptor descriptors = ToConfigDescriptor(GetCPUID(Source, 2));
  const uint8_t queryCount = descriptors[0];
  for (uint8_t pass = 1; pass <= queryCount; ++pass) {
    // Byte 0 is the query count; every other byte is a descriptor.
    for (std::size_t i = 1; i < descriptors.size(); ++i) ApplyCacheDescriptor(descriptors[i], Cpu);
    if (pass < queryCount) descriptors = ToConfigDescriptor(GetCPUID(Source, 2));
  }
}

void GetExtendedProcessorCacheInfo(IProcessorSource& Source, TCPU& Cpu) {
  const TRegisters level1 = GetCPUID(Source, L1_CACHE_LEAF);
  if (Cpu.Vendor != cvCyrix && Cpu.Vendor != cvIntel) {
    Cpu.CodeL1CacheSize = static_cast<uint16_t>(level1.EDX >> 24);
    Cpu.DataL1CacheSize = static_cast<uint16_t>(level1.ECX >> 24);
  }

  const TRegisters level2 = GetCPUID(Source, L2_CACHE_LEAF);
  if (Cpu.Vendor == cvAMD && (Cpu.Signature & LOW_SIGNATURE_MASK) == K7DuronA0Signature) {
    Cpu.L2CacheSize = 64;  // the first Duron stepping reports its L2 size wrongly
  } else if (Cpu.Vendor == cvCentaur && Cpu.EffFamily == 6 &&
             (Cpu.EffModel == C3Samuel2EffModel || Cpu.EffModel == C3EzraEffModel)) {
    Cpu.L2CacheSize = static_cast<uint16_t>(level2.ECX >> 24);
  } else {
    Cpu.L2CacheSize = static_cast<uint16_t>(level2.ECX >> 16);
  }
}

void VerifyOSSupportForXMMRegisters(IProcessorSource& Source, TCPU& Cpu) {
  try {
    platform::CallGuarded([&Source] { Source.ExecuteXmmProbe(); });
  } catch (...) {
    // Any fault means the operating system does not save the XMM state.
    Cpu.InstructionSupport.Exclude(isSSE);
    Cpu.InstructionSupport.Exclude(isSSE2);
    Cpu.InstructionSupport.Exclude(isSSE3);
  }
}

TCPU GetCPUInfo(IProcessorSource& Source) {
  TCPU cpu{};
  // Identification never raises: a failure keeps what was found so far.
  try {
    if (!IsCPUID_Available(Source)) {
      if (IsFPU_Available(Source)) cpu.InstructionSupport.Include(isFPU);
      return cpu;
    }
    const uint32_t maxCPUID = GetCPUID(Source, 0).EAX;
    GetCPUVendor(Source, cpu);
    if (maxCPUID >= 1) GetCPUFeatures(Source, cpu);
    if (maxCPUID >= 2) GetProcessorCacheInfo(Source, cpu);
    const uint32_t maxExCPUID = GetCPUID(Source, EXTENDED_LEAVES).EAX;
    if (maxExCPUID >= EXTENDED_FEATURES_LEAF) GetCPUExtendedFeatures(Source, cpu);
    if (cpu.InstructionSupport.Contains(isSSE)) VerifyOSSupportForXMMRegisters(Source, cpu);
    if (maxExCPUID >= L2_CACHE_LEAF) GetExtendedProcessorCacheInfo(Source, cpu);
  } catch (...) {
  }
  return cpu;
}

}  // namespace quarvel
