// The cache descriptors of CPUID leaf 2: what each descriptor byte means.
#pragma once

#include <cstdint>
#include <span>

#include "sysinfo/TarnwickCPUID.h"

namespace quarvel {

enum class CacheField : uint8_t { CodeL1, DataL1, L2, L3 };

enum class DescriptorCondition : uint8_t {
  Always,
  UnlessCyrixOrNSC,
  OnlyCyrixOrNSC,
  WhenL2Known,  // only when L2CacheSize is not 0
};

// One effect of one descriptor byte; a byte may have several rows.
struct TCacheDescriptorRow {
  uint8_t Descriptor;
  CacheField Field;
  uint16_t SizeKB;
  DescriptorCondition Condition;
};

std::span<const TCacheDescriptorRow> CacheDescriptorTable();

// Applies every row of descriptor to cpu's cache sizes.
void ApplyCacheDescriptor(uint8_t descriptor, TCPU& cpu);

}  // namespace quarvel
