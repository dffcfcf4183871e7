// The target class of an identified processor and the processor part of the
// report file names.
#include "sysinfo/TarnwickCPUID.h"

namespace quarvel {
namespace {

TTarnwickTarget BlendedTarget(TInstructionSupport Support) {
  if (Support.Contains(isSSE2)) return twtBlendedSSE2;
  if (Support.Contains(isSSE)) return twtBlendedSSE;
  if (Support.Contains(isFPU) && Support.Contains(isCMOV) && Support.Contains(isMMX)) return twtBlendedMMX;
  if (Support.Contains(isFPU) && Support.Contains(isCMOV)) return twtBlendedIA32;
  return twtRTLReplacement;
}

}  // namespace

TTarnwickTarget GetTarnwickTarget(const TCPU& Cpu) {
  const TTarnwickTarget blended = BlendedTarget(Cpu.InstructionSupport);
  if (Cpu.Vendor == cvIntel && Cpu.EffFamily == 6) {
    if (Cpu.EffModel == PMDothanEffModel) return twtPMD;
    if (Cpu.EffModel == PMYonahEffModel) return twtPMY;
  }
  if (Cpu.Vendor == cvIntel && Cpu.EffFamily == 15) {
    if (Cpu.EffModel <= 2) return twtP4N;
    if (Cpu.EffModel == 6) return twtP4R;
  }
  if (Cpu.Vendor == cvAMD && Cpu.EffFamily == 15) {
    const bool dualCoreModel = Cpu.EffModelBasic == 3 || Cpu.EffModelBasic == 11;
    return dualCoreModel && Cpu.InstructionSupport.Contains(isSSE3) ? twtAmd64_SSE3 : twtAmd64;
  }
  return blended;
}

std::string CpuString(TTarnwickTarget Target, const TCPU& Cpu) {
  if (Target >= twtPMD) return TarnwickTargetStr[Target];
  return TarnwickTargetStr[Target] + "_" + VendorStr[Cpu.Vendor] + "_F" + std::to_string(Cpu.EffFamily) + "_M" +
         std::to_string(Cpu.EffModel);
}

std::string CpuString() { return CpuString(TarnwickTarget, CPU); }

}  // namespace quarvel
