/*
 * Looks up a processor's name in a fixed table by its vendor string, family and model. GetCPUName
 * searches the rows that CPUNameTable hands out as a whole. Both work on constant data, so they
 * keep no state and may be called in any order.
 */
#include "sysinfo/CPUName.h"

namespace quarvel {
namespace {

// The vendor strings as CPUID reports them; the comparison is exact, including case.
constexpr char INTEL[] = "GenuineIntel";
constexpr char AMD[] = "AuthenticAMD";

// Family and model are decimal here. The vendor is part of the key because the same numbers mean
// different processors: family 6, model 6 is a Celeron for Intel and an Athlon for AMD. No key
// occurs twice, so the order of the rows does not affect the result; a new row must keep it that
// way.
constexpr TCPUNameRow CPU_NAMES[] = {
    {INTEL, 4, 0, "Intel 486 DX"},
    {INTEL, 4, 1, "Intel 486 DX"},
    {INTEL, 4, 2, "Intel 486 SX"},
    {INTEL, 4, 3, "Intel 486 DX/2"},
    {INTEL, 4, 4, "Intel 486 SL"},
    {INTEL, 4, 5, "Intel 486 SX/2"},
    {INTEL, 4, 7, "Intel 486 DX/2-WB"},
    {INTEL, 4, 8, "Intel 486 DX/4"},
    {INTEL, 4, 9, "Intel 486 DX/4-WB"},
    {INTEL, 5, 0, "Intel Pentium"},
    {INTEL, 5, 1, "Intel Pentium"},
    {INTEL, 5, 2, "Intel Pentium"},
    {INTEL, 5, 4, "Intel Pentium MMX"},
    {INTEL, 5, 7, "Intel Mobile Pentium"},
    {INTEL, 5, 8, "Intel Mobile Pentium MMX"},
    {INTEL, 6, 1, "Intel Pentium Pro"},
    {INTEL, 6, 3, "Intel Pentium II [Klamath]"},
    {INTEL, 6, 5, "Intel Pentium II [Deschutes]"},
    {INTEL, 6, 6, "Intel Celeron [Mendocino]"},
    {INTEL, 6, 7, "Intel Pentium III [Katmai]"},
    {INTEL, 6, 8, "Intel Pentium III [Coppermine]"},
    {INTEL, 6, 9, "Intel Pentium M [Banias]"},
    {INTEL, 6, 10, "Intel Pentium III Xeon"},
    {INTEL, 6, 11, "Intel Pentium III"},
    {INTEL, 6, 13, "Intel Pentium M [Dothan]"},
    {INTEL, 15, 0, "Pentium 4 [Willamette]"},
    {INTEL, 15, 1, "Pentium 4 [Willamette]"},
    {INTEL, 15, 2, "Pentium 4 [Northwood]"},
    {INTEL, 15, 3, "Pentium 4 [Prescott]"},
    {INTEL, 15, 4, "Pentium 4 [Prescott]"},
    {AMD, 4, 3, "AMD 486 DX/2"},
    {AMD, 4, 7, "AMD 486 DX/2-WB"},
    {AMD, 4, 8, "AMD 486 DX/4"},
    {AMD, 4, 9, "AMD 486 DX/4-WB"},
    {AMD, 4, 14, "AMD Am5x86-WT"},
    {AMD, 4, 15, "AMD Am5x86-WB"},
    {AMD, 5, 0, "AMD K5/SSA5"},
    {AMD, 5, 1, "AMD K5"},
    {AMD, 5, 2, "AMD K5"},
    {AMD, 5, 3, "AMD K5"},
    {AMD, 5, 6, "AMD K6"},
    {AMD, 5, 7, "AMD K6"},
    {AMD, 5, 8, "AMD K6-2"},
    {AMD, 5, 9, "AMD K6-3"},
    {AMD, 5, 13, "AMD K6-2+ / K6-III+"},
    {AMD, 6, 0, "AMD Athlon"},
    {AMD, 6, 1, "AMD Athlon"},
    {AMD, 6, 2, "AMD Athlon"},
    {AMD, 6, 3, "AMD Duron"},
    {AMD, 6, 4, "AMD Athlon [Thunderbird]"},
    {AMD, 6, 6, "AMD Athlon [Palamino]"},
    {AMD, 6, 7, "AMD Duron [Morgan]"},
    {AMD, 6, 8, "AMD Athlon [Thoroughbred]"},
    {AMD, 6, 10, "AMD Athlon [Barton]"},
    {AMD, 15, 4, "AMD Athlon 64"},
    {AMD, 15, 5, "AMD Athlon 64 FX / Opteron"},
};

}  // namespace

// The span points into the constant table and stays valid for the whole run.
std::span<const TCPUNameRow> CPUNameTable() { return CPU_NAMES; }

std::string GetCPUName(const std::string& VendorString, uint32_t /*CPUType*/, uint32_t CPUFamily, uint32_t CPUModel,
                       uint32_t /*CPUStepping*/, double /*CPUMHz*/) {
  // Compares the vendor by its characters, not by pointer. "GenuineIntel" with family 6 and model
  // 8 gives the Coppermine name; with family 6 and model 15 no row matches and the result is
  // empty.
  for (const TCPUNameRow& row : CPU_NAMES)
    if (VendorString == row.VendorString && row.Family == CPUFamily && row.Model == CPUModel) return row.Name;
  return {};
}

}  // namespace quarvel
