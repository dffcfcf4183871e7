// The processor description and the vendor/extension summary.
#include <algorithm>
#include <cstring>

#include "sysinfo/CPUName.h"
#include "sysinfo/CpuFrequency.h"
#include "sysinfo/TextFormat.h"
#include "sysinfo/ProcessorCounting.h"
#include "sysinfo/ProcessorIdentification.h"
#include "sysinfo/RealSources.h"
#include "sysinfo/SystemInfoUnit.h"

namespace quarvel {
namespace {

constexpr uint32_t BRAND_STRING_LEAVES[] = {0x80000002, 0x80000003, 0x80000004};
constexpr char AMD_VENDOR_STRING[] = "AuthenticAMD";

struct TExtensionWord {
  TInstructions Instruction;
  const char* Text;
};

constexpr TExtensionWord EXTENSION_WORDS[] = {
    {isMMX, " MMX"}, {isSSE, " SSE"}, {isSSE2, " SSE2"}, {isSSE3, " SSE3"},
};

// A register text as C would print it: up to its first NUL.
std::string UpToNul(const std::string& text) { return std::string(text.c_str()); }

// The 48-byte brand string up to its first NUL, without leading blanks and
// control characters.
std::string BrandString(IProcessorSource& source) {
  char brand[48];
  for (std::size_t leaf = 0; leaf < 3; ++leaf) {
    TCpuIdRecord record{};
    CpuId(source, BRAND_STRING_LEAVES[leaf], record);
    const uint32_t words[] = {record.EAX, record.EBX, record.ECX, record.EDX};
    std::memcpy(brand + 16 * leaf, words, sizeof(words));
  }
  std::string text(brand, strnlen(brand, sizeof(brand)));
  std::size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  return text.substr(first);
}

std::string CountSuffix(const TCpuCount& count) {
  std::string suffix;
  if (count.Log <= 1) return suffix;
  if (count.LogPerCore > 1) suffix += FormatText(", %d logical CPUs", static_cast<int>(count.Log));
  if (count.CorePerPhys > 1) suffix += FormatText(", %d CPU cores", static_cast<int>(count.Log / count.LogPerCore));
  // Packages report more cores than the system may have (a virtual machine,
  // or leaf 4 counting core identifiers rather than cores), so the division
  // can give 0; there is always at least the package the program runs on.
  const uint32_t packages = std::max<uint32_t>(count.Log / (count.LogPerCore * count.CorePerPhys), 1);
  suffix += FormatText(", %d physical CPUs", static_cast<int>(packages));
  return suffix;
}

}  // namespace

std::string SystemInfoCPU() { return SystemInfoCPU(RealMachine()); }

std::string SystemInfoCPU(TMachine& machine) {
  TCpuIdRecord record{};
  CpuId(machine.processor, 0, record);
  const uint32_t infoCount = record.EAX;
  const std::string vendorString = UpToNul(VendorStringOf(record));
  const double cpuMHz = CalculateFrequencyCPU(machine) / 1000000;

  std::string result;
  if (infoCount >= 1) {
    CpuId(machine.processor, 1, record);
    const uint32_t cpuType = (record.EAX >> 12) & 0x3;
    uint32_t cpuFamily = (record.EAX >> 8) & 0xF;
    uint32_t cpuModel = (record.EAX >> 4) & 0xF;
    const uint32_t cpuStepping = record.EAX & 0xF;
    if (cpuFamily == 15) {
      // Three hex digits: the extended family's two, then "F".
      cpuFamily += 16 * ((record.EAX >> 20) & 0xFF);
      cpuModel += 16 * ((record.EAX >> 16) & 0xF);
      result = FormatText("%s, type %.1X, family %.3X, model %.2X, stepping %.1X", vendorString.c_str(), cpuType,
                          cpuFamily, cpuModel, cpuStepping);
    } else {
      result = FormatText("%s, type %.1X, family %.1X, model %.1X, stepping %.1X", vendorString.c_str(), cpuType,
                          cpuFamily, cpuModel, cpuStepping);
    }

    CpuId(machine.processor, EXTENDED_LEAVES, record);
    if (record.EAX >= BRAND_STRING_LEAVES[2]) {
      result = BrandString(machine.processor) + " (" + result + ")";
    } else {
      const std::string cpuName = GetCPUName(vendorString, cpuType, cpuFamily, cpuModel, cpuStepping, cpuMHz);
      if (!cpuName.empty()) result = cpuName + " (" + result + ")";
    }
  }

  TCpuCount cpuCount{};
  if (vendorString == AMD_VENDOR_STRING)
    CountCPUsAMD(machine, cpuCount);
  else
    CountCPUsIntel(machine, cpuCount);
  return FormatText("%s, %.1f MHz%s", result.c_str(), cpuMHz, CountSuffix(cpuCount).c_str());
}

std::string SystemInfoCPUDetails() { return SystemInfoCPUDetails(CPU); }

std::string SystemInfoCPUDetails(const TCPU& cpu) {
  std::string details = VendorStr[cpu.Vendor];
  for (const TExtensionWord& word : EXTENSION_WORDS)
    if (cpu.InstructionSupport.Contains(word.Instruction)) details += word.Text;
  return details;
}

}  // namespace quarvel
