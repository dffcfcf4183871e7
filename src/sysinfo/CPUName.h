// Processor names for processors without a brand string, by vendor string,
// family and model as SystemInfoCPU composes them (family 15 carries the
// extended family in its upper digits, so 15 matches only extended family 0).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quarvel {

struct TCPUNameRow {
  const char* VendorString;
  uint32_t Family;
  uint32_t Model;
  const char* Name;
};

std::span<const TCPUNameRow> CPUNameTable();

// The table's name, or empty for a vendor other than Intel and AMD or a
// combination not listed. Type, stepping and clock take no part.
std::string GetCPUName(const std::string& VendorString, uint32_t CPUType, uint32_t CPUFamily, uint32_t CPUModel,
                       uint32_t CPUStepping, double CPUMHz);

}  // namespace quarvel
