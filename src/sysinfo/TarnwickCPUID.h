// Processor identification: which vendor made the processor, its signature,
// caches and instruction-set extensions (CPU), and the target class it
// belongs to (TarnwickTarget). Both are filled once by InitTarnwickCPUID,
// which main calls before the window exists, and are read-only afterwards.
// Identification never raises.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sysinfo/EnumSet.h"
#include "sysinfo/MachineSource.h"

namespace quarvel {

// The 16 bytes of one CPUID result seen as bytes 0..15 (EAX low byte first,
// then EBX, ECX, EDX); used for the cache descriptors of leaf 2.
using TConfigDescriptor = std::array<uint8_t, 16>;
TConfigDescriptor ToConfigDescriptor(const TRegisters& Registers);

enum TVendor : uint8_t {
  cvUnknown, cvAMD, cvCentaur, cvCyrix, cvIntel, cvTransmeta,
  cvNexGen, cvRise, cvUMC, cvNSC, cvSiS,
};
inline constexpr std::size_t VENDOR_COUNT = cvSiS + 1;

// A CPUID vendor string: at most 12 characters.
using TVendorStr = std::string;
extern const std::array<TVendorStr, VENDOR_COUNT> VendorIDString;
extern const std::array<std::string, VENDOR_COUNT> VendorStr;

// Bits of CPUID leaf 1: EDX is members 0..31, ECX members 32..63.
enum TCpuFeatures : uint8_t {
  cfFPU, cfVME, cfDE, cfPSE, cfTSC, cfMSR, cfPAE, cfMCE,
  cfCX8, cfAPIC, cf_d10, cfSEP, cfMTRR, cfPGE, cfMCA, cfCMOV,
  cfPAT, cfPSE36, cfPSN, cfCLFSH, cf_d20, cfDS, cfACPI, cfMMX,
  cfFXSR, cfSSE, cfSSE2, cfSS, cfHTT, cfTM, cfIA_64, cfPBE,
  cfSSE3, cf_c1, cf_c2, cfMON, cfDS_CPL, cf_c5, cf_c6, cfEIST,
  cfTM2, cf_c9, cfCID, cf_c11, cf_c12, cfCX16, cfxTPR, cf_c15,
  cf_c16, cf_c17, cf_c18, cf_c19, cf_c20, cf_c21, cf_c22, cf_c23,
  cf_c24, cf_c25, cf_c26, cf_c27, cf_c28, cf_c29, cf_c30, cf_c31,
};
using TCpuFeatureSet = EnumSet<TCpuFeatures, uint64_t>;

// Bits of EDX of CPUID leaf 0x80000001.
enum TCpuExtendedFeatures : uint8_t {
  cefFPU, cefVME, cefDE, cefPSE, cefTSC, cefMSR, cefPAE, cefMCE,
  cefCX8, cefAPIC, cef_10, cefSEP, cefMTRR, cefPGE, cefMCA, cefCMOV,
  cefPAT, cefPSE36, cef_18, ceMPC, ceNX, cef_21, cefExMMX, cefMMX,
  cefFXSR, cef_25, cef_26, cef_27, cef_28, cefLM, cefEx3DNow, cef3DNow,
};
using TCpuExtendedFeatureSet = EnumSet<TCpuExtendedFeatures, uint32_t>;

// The instruction-set extensions this program reports.
enum TInstructions : uint8_t {
  isFPU, isTSC, isCX8, isSEP, isCMOV, isMMX, isFXSR, isSSE,
  isSSE2, isSSE3, isMONITOR, isCX16, isX64, isExMMX, isEx3DNow, is3DNow,
};
using TInstructionSupport = EnumSet<TInstructions, uint16_t>;

struct TCPU {
  TVendor Vendor;
  uint32_t Signature;
  uint8_t EffFamily;
  uint8_t EffModel;
  uint8_t EffModelBasic;
  uint16_t CodeL1CacheSize;  // kilobytes (trace cache: thousands of operations)
  uint16_t DataL1CacheSize;
  uint16_t L2CacheSize;
  uint16_t L3CacheSize;
  TInstructionSupport InstructionSupport;
  friend constexpr bool operator==(const TCPU&, const TCPU&) = default;
};

// Target classes: 0..4 are blended (by extensions alone), 5.. name models.
enum TTarnwickTarget : uint8_t {
  twtRTLReplacement, twtBlendedIA32, twtBlendedMMX, twtBlendedSSE, twtBlendedSSE2,
  twtPMD, twtPMY, twtP4N, twtP4R, twtAmd64, twtAmd64_SSE3,
};
inline constexpr std::size_t TARGET_COUNT = twtAmd64_SSE3 + 1;
extern const std::array<std::string, TARGET_COUNT> TarnwickTargetStr;

inline constexpr uint32_t IntelLowestSEPSupportSignature = 1587;  // 0x633
inline constexpr uint32_t K7DuronA0Signature = 1584;              // 0x630
inline constexpr uint8_t C3Samuel2EffModel = 7;
inline constexpr uint8_t C3EzraEffModel = 8;
inline constexpr uint8_t PMDothanEffModel = 13;
inline constexpr uint8_t PMYonahEffModel = 14;

// CPUID leaf 0x80000000: the highest extended leaf, where the extended leaves begin.
inline constexpr uint32_t EXTENDED_LEAVES = 0x80000000;

// The identification of this machine, valid once InitTarnwickCPUID has run.
extern const TCPU& CPU;
extern const TTarnwickTarget& TarnwickTarget;

// The start-up step: identifies the processor of source (the real one by
// default) and fills CPU and TarnwickTarget.
void InitTarnwickCPUID();
void InitTarnwickCPUID(IProcessorSource& source);

// The steps of the start-up, usable on any replayed processor.
TCPU GetCPUInfo(IProcessorSource& source);
TTarnwickTarget GetTarnwickTarget(const TCPU& cpu);

// The processor part of the report file names: "%s_%s_F%d_M%d" of target,
// vendor, effective family and model for a blended class, else the class
// name alone.
std::string CpuString(TTarnwickTarget target, const TCPU& cpu);
std::string CpuString();

}  // namespace quarvel
