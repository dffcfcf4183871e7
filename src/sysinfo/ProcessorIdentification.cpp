/*
 * Fills one TCPU record from CPUID answers, starting from an empty record to which each step adds.
 * GetCPUInfo drives the steps and runs a step that needs a given leaf only when the processor
 * reports that leaf. Their order matters, because later steps read what earlier ones stored: the
 * feature step needs the vendor, and the extended cache step needs vendor, signature, family and
 * model. Two small tables translate CPUID feature bits into instruction-set members. The only
 * state shared between the steps is the record itself.
 */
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
// FNINIT loads 0x037F into the control word, and 0x037F & 0x103F is 0x003F.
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
TRegisters GetCPUID(IProcessorSource& source, uint32_t Param) {
  TRegisters registers{};
  GetCPUID(source, Param, registers);
  return registers;
}

// Takes count bits starting at bit low: Bits(0x00100F42, 8, 4) is 0xF. count must stay below 32,
// as a wider shift is undefined.
uint32_t Bits(uint32_t value, unsigned low, unsigned count) { return (value >> low) & ((1u << count) - 1); }

}  // namespace

// Lays the registers out as 16 bytes, lowest byte first: byte 0 is the low byte of EAX, byte 4
// that of EBX, byte 15 the top byte of EDX.
TConfigDescriptor ToConfigDescriptor(const TRegisters& Registers) {
  TConfigDescriptor bytes{};
  const uint32_t words[] = {Registers.EAX, Registers.EBX, Registers.ECX, Registers.EDX};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
  return bytes;
}

// Each register holds four characters, the first in its lowest byte, so EBX 0x756E6547 reads
// "Genu". The result is 12 characters long even when some of them are NUL.
std::string VendorStringOf(const TRegisters& leaf0) {
  std::string text(12, '\0');
  const uint32_t words[] = {leaf0.EBX, leaf0.EDX, leaf0.ECX};
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(words[i / 4] >> (8 * (i % 4)));
  return text;
}

TVendor VendorOfString(const std::string& VendorString) {
  // Walk down from the last vendor; cvUnknown's empty string never matches.
  for (int vendor = cvSiS; vendor > cvUnknown; --vendor)
    if (VendorIDString[vendor] == VendorString) return static_cast<TVendor>(vendor);
  return cvUnknown;
}

void GetCPUID(IProcessorSource& source, uint32_t Param, TRegisters& Registers) { Registers = source.CpuId(Param); }

// CPUID exists when the ID flag can be changed. The flags are put back before the comparison, so
// the caller's flags survive either answer.
bool IsCPUID_Available(IProcessorSource& source) {
  const uint64_t original = source.ReadFlags();
  source.WriteFlags(original ^ ID_FLAG);
  const uint64_t toggled = source.ReadFlags();
  source.WriteFlags(original);
  return ((toggled ^ original) & ID_FLAG) != 0;
}

// FNINIT clears the status word, so anything but 0, such as the preset value left in place, means
// that no FPU answered. The control word is then checked as a second sign.
bool IsFPU_Available(IProcessorSource& source) {
  const TFpuProbeWords words = source.ProbeFPU();
  if (words.StatusWord != 0) return false;
  return (words.ControlWord & FPU_CONTROL_MASK) == FPU_CONTROL_AFTER_INIT;
}

void GetCPUVendor(IProcessorSource& source, TCPU& cpu) { cpu.Vendor = VendorOfString(VendorStringOf(GetCPUID(source, 0))); }

// Example: signature 0x00100F42 has base family 15, extended family 1, base model 4 and extended
// model 0, giving EffFamily 16 and EffModel 4. cpu.Vendor must be set before the call, since the
// SEP and MONITOR rules depend on it.
void GetCPUFeatures(IProcessorSource& source, TCPU& cpu) {
  const TRegisters leaf1 = GetCPUID(source, 1);
  cpu.Signature = leaf1.EAX;
  cpu.EffFamily = static_cast<uint8_t>(Bits(leaf1.EAX, 8, 4));
  // EffModelBasic keeps the 4-bit model; only EffModel grows by the extended part below.
  cpu.EffModel = cpu.EffModelBasic = static_cast<uint8_t>(Bits(leaf1.EAX, 4, 4));
  // Only family 15 extends family and model; others ignore the extended fields.
  if (cpu.EffFamily == 15) {
    cpu.EffFamily = static_cast<uint8_t>(cpu.EffFamily + Bits(leaf1.EAX, 20, 8));
    cpu.EffModel = static_cast<uint8_t>(cpu.EffModel + 16 * Bits(leaf1.EAX, 16, 4));
  }

  // EDX bit n becomes member n and ECX bit n member 32 + n. Widening ECX to 64 bits first keeps
  // the shift from losing it.
  const TCpuFeatureSet features = TCpuFeatureSet::FromBits(uint64_t{leaf1.ECX} << 32 | leaf1.EDX);
  for (const TFeatureToInstruction& row : LEAF1_INSTRUCTIONS)
    if (features.Contains(row.Feature)) cpu.InstructionSupport.Include(row.Instruction);
  // Early Intel parts report SEP without supporting it.
  if (cpu.Vendor == cvIntel && (cpu.Signature & SEP_SIGNATURE_MASK) < IntelLowestSEPSupportSignature)
    cpu.InstructionSupport.Exclude(isSEP);
  if (cpu.Vendor == cvIntel && features.Contains(cfMON)) cpu.InstructionSupport.Include(isMONITOR);
}

void GetCPUExtendedFeatures(IProcessorSource& source, TCPU& cpu) {
  const TCpuExtendedFeatureSet features = TCpuExtendedFeatureSet::FromBits(GetCPUID(source, EXTENDED_FEATURES_LEAF).EDX);
  for (const TExtendedFeatureToInstruction& row : EXTENDED_INSTRUCTIONS)
    if (features.Contains(row.Feature)) cpu.InstructionSupport.Include(row.Instruction);
}

void GetProcessorCacheInfo(IProcessorSource& source, TCPU& cpu) {
  TConfigDescriptor descriptors = ToConfigDescriptor(GetCPUID(source, 2));
  // The count comes from the first answer only. A count of 0 applies no descriptors.
  const uint8_t queryCount = descriptors[0];
  for (uint8_t pass = 1; pass <= queryCount; ++pass) {
    // Byte 0 is the query count; every other byte is a descriptor.
    for (std::size_t i = 1; i < descriptors.size(); ++i) ApplyCacheDescriptor(descriptors[i], cpu);
    // Asks again only between passes, so a count of 1 means a single query.
    if (pass < queryCount) descriptors = ToConfigDescriptor(GetCPUID(source, 2));
  }
}

void GetExtendedProcessorCacheInfo(IProcessorSource& source, TCPU& cpu) {
  const TRegisters level1 = GetCPUID(source, L1_CACHE_LEAF);
  // Cyrix and Intel processors keep the L1 sizes already in the record; for other vendors the top
  // byte is the size, so ECX 0x40020140 gives 64.
  if (cpu.Vendor != cvCyrix && cpu.Vendor != cvIntel) {
    cpu.CodeL1CacheSize = static_cast<uint16_t>(level1.EDX >> 24);
    cpu.DataL1CacheSize = static_cast<uint16_t>(level1.ECX >> 24);
  }

  const TRegisters level2 = GetCPUID(source, L2_CACHE_LEAF);
  if (cpu.Vendor == cvAMD && (cpu.Signature & LOW_SIGNATURE_MASK) == K7DuronA0Signature) {
    cpu.L2CacheSize = 64;  // the first Duron stepping reports its L2 size wrongly
  } else if (cpu.Vendor == cvCentaur && cpu.EffFamily == 6 &&
             (cpu.EffModel == C3Samuel2EffModel || cpu.EffModel == C3EzraEffModel)) {
    cpu.L2CacheSize = static_cast<uint16_t>(level2.ECX >> 24);
  } else {
    // The size is the upper half of ECX: 0x02008140 gives 512. It replaces an L2 size found
    // earlier.
    cpu.L2CacheSize = static_cast<uint16_t>(level2.ECX >> 16);
  }
}

// Clears only the three SSE members; the rest of InstructionSupport stays as the feature steps
// left it.
void VerifyOSSupportForXMMRegisters(IProcessorSource& source, TCPU& cpu) {
  try {
    platform::CallGuarded([&source] { source.ExecuteXmmProbe(); });
  } catch (...) {
    // Any fault means the operating system does not save the XMM state.
    cpu.InstructionSupport.Exclude(isSSE);
    cpu.InstructionSupport.Exclude(isSSE2);
    cpu.InstructionSupport.Exclude(isSSE3);
  }
}

TCPU GetCPUInfo(IProcessorSource& source) {
  TCPU cpu{};
  // Identification never raises: a failure keeps what was found so far.
  try {
    // Without CPUID the FPU probe is the only test left, and the vendor keeps its initial value.
    if (!IsCPUID_Available(source)) {
      if (IsFPU_Available(source)) cpu.InstructionSupport.Include(isFPU);
      return cpu;
    }
    const uint32_t maxCPUID = GetCPUID(source, 0).EAX;
    GetCPUVendor(source, cpu);
    if (maxCPUID >= 1) GetCPUFeatures(source, cpu);
    if (maxCPUID >= 2) GetProcessorCacheInfo(source, cpu);
    // Extended leaves have a maximum of their own. With 0x80000004 the extended features are read
    // but the cache step is skipped; reaching L2_CACHE_LEAF also covers the L1 leaf below it.
    const uint32_t maxExCPUID = GetCPUID(source, EXTENDED_LEAVES).EAX;
    if (maxExCPUID >= EXTENDED_FEATURES_LEAF) GetCPUExtendedFeatures(source, cpu);
    // Runs after the feature step, which sets isSSE, so the probe is not tried on a processor that
    // does not report SSE.
    if (cpu.InstructionSupport.Contains(isSSE)) VerifyOSSupportForXMMRegisters(source, cpu);
    if (maxExCPUID >= L2_CACHE_LEAF) GetExtendedProcessorCacheInfo(source, cpu);
  } catch (...) {
  }
  return cpu;
}

}  // namespace quarvel
