/*
 * Turns cache descriptor bytes into the cache sizes of a TCPU. ApplyCacheDescriptor goes through
 * the table, tests each matching row's condition with Holds, and writes the size through the
 * reference from FieldOf. The vendor must be set in the TCPU beforehand, because some conditions
 * read it.
 */
#include "sysinfo/CacheDescriptors.h"

namespace quarvel {
namespace {

using enum CacheField;
using enum DescriptorCondition;

// Two rows may share a byte: 0x80 sets both first-level sizes to 8 on Cyrix and NSC and changes
// nothing on other vendors.
constexpr TCacheDescriptorRow CACHE_DESCRIPTORS[] = {
    {0x06, CodeL1, 8, Always},
    {0x08, CodeL1, 16, Always},
    {0x0A, DataL1, 8, Always},
    {0x0C, DataL1, 16, Always},
    {0x22, L3, 512, Always},
    {0x23, L3, 1024, Always},
    {0x25, L3, 2048, Always},
    {0x29, L3, 4096, Always},
    {0x2C, DataL1, 32, Always},
    {0x30, CodeL1, 32, Always},
    {0x39, L2, 128, Always},
    {0x3B, L2, 128, Always},
    {0x3C, L2, 256, Always},
    {0x40, L3, 0, WhenL2Known},  // "no third level" only counts beside a second level
    {0x41, L2, 128, Always},
    {0x42, L2, 256, Always},
    {0x43, L2, 512, Always},
    {0x44, L2, 1024, Always},
    {0x45, L2, 2048, Always},
    {0x60, DataL1, 16, Always},
    {0x66, DataL1, 8, Always},
    {0x67, DataL1, 16, Always},
    {0x68, DataL1, 32, Always},
    {0x70, CodeL1, 12, UnlessCyrixOrNSC},  // Cyrix and NSC use 0x70 for a TLB
    {0x71, CodeL1, 16, Always},
    {0x72, CodeL1, 32, Always},
    {0x78, L2, 1024, Always},
    {0x79, L2, 128, Always},
    {0x7A, L2, 256, Always},
    {0x7B, L2, 512, Always},
    {0x7C, L2, 1024, Always},
    {0x7D, L2, 2048, Always},
    {0x7F, L2, 512, Always},
    {0x80, CodeL1, 8, OnlyCyrixOrNSC},  // their unified first-level cache
    {0x80, DataL1, 8, OnlyCyrixOrNSC},
    {0x82, L2, 256, Always},
    {0x83, L2, 512, Always},
    {0x84, L2, 1024, Always},
    {0x85, L2, 2048, Always},
    {0x86, L2, 512, Always},
    {0x87, L2, 1024, Always},
};

bool IsCyrixOrNSC(const TCPU& cpu) { return cpu.Vendor == cvCyrix || cpu.Vendor == cvNSC; }

bool Holds(DescriptorCondition condition, const TCPU& cpu) {
  switch (condition) {
    case Always: return true;
    case UnlessCyrixOrNSC: return !IsCyrixOrNSC(cpu);
    case OnlyCyrixOrNSC: return IsCyrixOrNSC(cpu);
    // Reads the size as it stands now, so a byte that sets the second level has to be applied
    // before 0x40 for that row to count.
    case WhenL2Known: return cpu.L2CacheSize != 0;
  }
  return false;
}

// Returns a reference into cpu, so that assigning to the result changes the field itself.
uint16_t& FieldOf(CacheField field, TCPU& cpu) {
  switch (field) {
    case CodeL1: return cpu.CodeL1CacheSize;
    case DataL1: return cpu.DataL1CacheSize;
    case L2: return cpu.L2CacheSize;
    case L3: break;
  }
  return cpu.L3CacheSize;
}

}  // namespace

std::span<const TCacheDescriptorRow> CacheDescriptorTable() { return CACHE_DESCRIPTORS; }

void ApplyCacheDescriptor(uint8_t descriptor, TCPU& cpu) {
  // Does not stop at the first match, since a byte may have more rows. A byte without rows leaves
  // cpu as it was, and a later byte for the same field replaces the earlier size.
  for (const TCacheDescriptorRow& row : CACHE_DESCRIPTORS)
    if (row.Descriptor == descriptor && Holds(row.Condition, cpu)) FieldOf(row.Field, cpu) = row.SizeKB;
}

}  // namespace quarvel
