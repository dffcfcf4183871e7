// The processor instructions behind IProcessorSource: CPUID, RDTSC, the flags
// register, the FPU probe and the SSE probe.
#include <cpuid.h>
#include <x86intrin.h>

#include "sysinfo/RealSources.h"

namespace quarvel {
namespace {

class MachineProcessor final : public IProcessorSource {
 public:
  TRegisters CpuId(uint32_t leaf) override {
    TRegisters result{};
    __cpuid_count(leaf, 0, result.EAX, result.EBX, result.ECX, result.EDX);
    return result;
  }

  uint64_t RdTsc() override { return __rdtsc(); }

  // Pushing inside inline assembly would overwrite the red zone the compiler
  // may use below rsp, so the stack pointer steps over it first.
  uint64_t ReadFlags() override {
    uint64_t flags;
    __asm__ volatile(
        "lea -128(%%rsp), %%rsp\n\t"
        "pushfq\n\t"
        "popq %0\n\t"
        "lea 128(%%rsp), %%rsp"
        : "=r"(flags));
    return flags;
  }

  void WriteFlags(uint64_t flags) override {
    __asm__ volatile(
        "lea -128(%%rsp), %%rsp\n\t"
        "pushq %0\n\t"
        "popfq\n\t"
        "lea 128(%%rsp), %%rsp"
        :
        : "r"(flags)
        : "cc");
  }

  // FNINIT resets the x87 control word; the caller's word is put back after.
  TFpuProbeWords ProbeFPU() override {
    uint16_t saved = 0;
    uint16_t status = FPU_PROBE_PRESET;
    uint16_t control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    __asm__ volatile(
        "fninit\n\t"
        "fnstsw %0\n\t"
        "fnstcw %1"
        : "+m"(status), "=m"(control)
        :
        : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
    __asm__ volatile("fldcw %0" : : "m"(saved));
    return {status, control};
  }

  void ExecuteXmmProbe() override { __asm__ volatile("andps %%xmm0, %%xmm0" : : : "xmm0"); }
};

}  // namespace

IProcessorSource& RealProcessor() {
  static IProcessorSource* const processor = new MachineProcessor;
  return *processor;
}

}  // namespace quarvel
