// The target class of an identified processor and the processor part of the
// report file names.
#include "sysinfo/TarnwickCPUID.h"

namespace quarvel {
namespace {

// Tests run from the newest extension down and the first hit wins, so SSE2 alone decides its class
// and FPU, CMOV or MMX are not looked at. The two classes below SSE need FPU and CMOV together.
TTarnwickTarget BlendedTarget(TInstructionSupport support) {
  if (support.Contains(isSSE2)) return twtBlendedSSE2;
  if (support.Contains(isSSE)) return twtBlendedSSE;
  if (support.Contains(isFPU) && support.Contains(isCMOV) && support.Contains(isMMX)) return twtBlendedMMX;
  if (support.Contains(isFPU) && support.Contains(isCMOV)) return twtBlendedIA32;
  return twtRTLReplacement;
}

}  // namespace

TTarnwickTarget GetTarnwickTarget(const TCPU& cpu) {
  const TTarnwickTarget blended = BlendedTarget(cpu.InstructionSupport);
  if (cpu.Vendor == cvIntel && cpu.EffFamily == 6) {
    if (cpu.EffModel == PMDothanEffModel) return twtPMD;
    if (cpu.EffModel == PMYonahEffModel) return twtPMY;
  }
  if (cpu.Vendor == cvIntel && cpu.EffFamily == 15) {
    // Family 15 models 0 to 2 and 6 have classes of their own; 3, 4 and 5 fall through to the
    // blended class.
    if (cpu.EffModel <= 2) return twtP4N;
    if (cpu.EffModel == 6) return twtP4R;
  }
  if (cpu.Vendor == cvAMD && cpu.EffFamily == 15) {
    const bool dualCoreModel = cpu.EffModelBasic == 3 || cpu.EffModelBasic == 11;
    return dualCoreModel && cpu.InstructionSupport.Contains(isSSE3) ? twtAmd64_SSE3 : twtAmd64;
  }
  return blended;
}

std::string CpuString(TTarnwickTarget target, const TCPU& cpu) {
  // Relies on the enum order, blended classes first. twtBlendedSSE2 on an Intel family 6 model 15
  // gives "Blended_SSE2_Intel_F6_M15", while twtPMD gives just "Dothan".
  if (target >= twtPMD) return TarnwickTargetStr[target];
  return TarnwickTargetStr[target] + "_" + VendorStr[cpu.Vendor] + "_F" + std::to_string(cpu.EffFamily) + "_M" +
         std::to_string(cpu.EffModel);
}

std::string CpuString() { return CpuString(TarnwickTarget, CPU); }

}  // namespace quarvel
