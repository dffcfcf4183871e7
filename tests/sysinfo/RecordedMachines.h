// Recorded machines and what the system description must say about each.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "ReplayMachine.h"

namespace quarvel::testing {

struct TRecordedMachine {
  const char* Name;
  TRecordedProcessor Processor;
  uint32_t ProcessorCount;
  uint64_t ClockKHz;
  const char* Description;  // SystemInfoCPU
  const char* Details;      // SystemInfoCPUDetails
  TTarnwickTarget Target;
  const char* CpuString;
};

// Test names show the machine's name, not its bytes.
void PrintTo(const TRecordedMachine& machine, std::ostream* Out);

const std::vector<TRecordedMachine>& RecordedMachines();
const TRecordedMachine& RecordedMachine(std::string_view Name);

}  // namespace quarvel::testing
