// The identification and the texts on the machine the tests run on, checked
// against what its CPUID instruction says.
#include <cpuid.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/PinnedThreads.h"
#include "sysinfo/CpuFrequency.h"
#include "sysinfo/ProcessorCounting.h"
#include "sysinfo/ProcessorIdentification.h"
#include "sysinfo/RealSources.h"
#include "sysinfo/SystemInfoUnit.h"

namespace quarvel {
namespace {

struct TLeaf {
  unsigned EAX, EBX, ECX, EDX;
};

TLeaf Query(unsigned leaf) {
  TLeaf result{};
  __cpuid_count(leaf, 0, result.EAX, result.EBX, result.ECX, result.EDX);
  return result;
}

std::string VendorString() {
  const TLeaf leaf0 = Query(0);
  char text[13] = {};
  std::memcpy(text, &leaf0.EBX, 4);
  std::memcpy(text + 4, &leaf0.EDX, 4);
  std::memcpy(text + 8, &leaf0.ECX, 4);
  return text;
}

// The real processor and system with a clock memory of its own that already
// holds a value, so these tests do not busy-wait.
TMachine RealMachineWithKnownClock(TFrequencyMemory& memory) {
  memory = {2'345'670'000.0, true};
  return TMachine{RealProcessor(), RealSystem(), memory};
}

uint16_t X87ControlWord() {
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

void LoadX87ControlWord(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

// 53-bit precision: a word that FNINIT would not produce.
constexpr uint16_t DOUBLE_PRECISION_CONTROL = 0x027F;

TEST(RealMachine, ProbesAnswerAndLeaveTheProcessorAsTheyFoundIt) {
  IProcessorSource& processor = RealProcessor();
  const uint64_t flags = processor.ReadFlags();
  EXPECT_TRUE(IsCPUID_Available(processor));
  EXPECT_EQ(processor.ReadFlags() & ID_FLAG, flags & ID_FLAG);

  const uint16_t original = X87ControlWord();
  LoadX87ControlWord(DOUBLE_PRECISION_CONTROL);
  EXPECT_TRUE(IsFPU_Available(processor));
  EXPECT_EQ(X87ControlWord(), DOUBLE_PRECISION_CONTROL) << "FNINIT's control word was left in place";
  LoadX87ControlWord(original);

  TCPU cpu{};
  cpu.InstructionSupport.Include(isSSE);
  VerifyOSSupportForXMMRegisters(processor, cpu);
  EXPECT_TRUE(cpu.InstructionSupport.Contains(isSSE));
}

TEST(RealMachine, IdentificationFindsTheVendorAndTheExtensionsEveryX64ProcessorHas) {
  InitTarnwickCPUID();
  EXPECT_EQ(VendorIDString[CPU.Vendor], CPU.Vendor == cvUnknown ? "" : VendorString());
  EXPECT_EQ(CPU.Signature, Query(1).EAX);
  for (TInstructions member : {isFPU, isTSC, isCX8, isCMOV, isMMX, isFXSR, isSSE, isSSE2, isX64})
    EXPECT_TRUE(CPU.InstructionSupport.Contains(member)) << "extension " << int(member);
  EXPECT_GE(TarnwickTarget, twtBlendedSSE2);
  EXPECT_EQ(SystemInfoCPUDetails().rfind(VendorStr[CPU.Vendor] + " MMX SSE SSE2", 0), 0u);
}

TEST(RealMachine, DescriptionCarriesTheSignatureTheBrandAndTheCounts) {
  TFrequencyMemory memory;
  TMachine machine = RealMachineWithKnownClock(memory);
  const std::string description = SystemInfoCPU(machine);

  const unsigned signature = Query(1).EAX;
  char middle[96];
  unsigned family = (signature >> 8) & 0xF;
  unsigned model = (signature >> 4) & 0xF;
  if (family == 15) {
    family += 16 * ((signature >> 20) & 0xFF);
    model += 16 * ((signature >> 16) & 0xF);
    std::snprintf(middle, sizeof(middle), "(%s, type %X, family %03X, model %02X, stepping %X)",
                  VendorString().c_str(), (signature >> 12) & 3, family, model, signature & 0xF);
  } else {
    std::snprintf(middle, sizeof(middle), "(%s, type %X, family %X, model %X, stepping %X)", VendorString().c_str(),
                  (signature >> 12) & 3, family, model, signature & 0xF);
  }
  EXPECT_NE(description.find(middle), std::string::npos) << description;
  EXPECT_NE(description.find("), 2345.7 MHz"), std::string::npos) << description;
  if (Query(0x80000000).EAX >= 0x80000004) {
    EXPECT_NE(description.front(), ' ') << description;
  }

  const bool several = platform::OnlineProcessorCount() > 1;
  EXPECT_EQ(description.find(" physical CPUs") != std::string::npos, several) << description;
}

TEST(RealMachine, ProbeThreadsRunOnEveryOnlineProcessor) {
  TFrequencyMemory memory;
  TMachine machine = RealMachineWithKnownClock(memory);
  TCpuCount count{platform::OnlineProcessorCount(), 2, 1};
  // Runs one pinned thread per online processor; the result depends on the
  // machine, the point is that every probe ends within the limit.
  EXPECT_NO_THROW(CheckHTEnabled(machine, count));
}

// Probe threads inherit the affinity of the thread that starts them, as
// under "taskset -c 0": the description must not depend on it.
TEST(RealMachine, DescriptionIsTheSameOnOneProcessorAsOnAll) {
  TFrequencyMemory memory;
  TMachine machine = RealMachineWithKnownClock(memory);
  const std::string everywhere = SystemInfoCPU(machine);
  platform::TThreadPin pin;
  if (!pin.Pinned()) GTEST_SKIP() << "the system refused to pin the test's thread";
  EXPECT_EQ(SystemInfoCPU(machine), everywhere) << "pinned to processor " << pin.Processor();
}

// The one test that measures the real clock (about 0.75 s).
TEST(RealMachine, MeasuredClockIsPlausibleAndRemembered) {
  const double first = CalculateFrequencyCPU(RealMachine());
  EXPECT_GT(first, 100e6);
  EXPECT_LT(first, 10e9);
  EXPECT_EQ(CalculateFrequencyCPU(RealMachine()), first);
  char clock[32];
  std::snprintf(clock, sizeof(clock), ", %.1f MHz", first / 1000000);
  EXPECT_NE(SystemInfoCPU().find(clock), std::string::npos);
}

}  // namespace
}  // namespace quarvel
