// The steps of the processor identification, each reading the processor
// through a IProcessorSource. GetCPUInfo (declared in TarnwickCPUID.h) runs
// them in order; they are declared here so that each can be tested alone.
#pragma once

#include "sysinfo/TarnwickCPUID.h"

namespace quarvel {

inline constexpr uint64_t ID_FLAG = 0x200000;  // bit 21 of the flags register

// CPUID with EAX = Param and ECX = 0.
void GetCPUID(IProcessorSource& source, uint32_t Param, TRegisters& Registers);

bool IsCPUID_Available(IProcessorSource& source);
bool IsFPU_Available(IProcessorSource& source);
void GetCPUVendor(IProcessorSource& source, TCPU& cpu);
void GetCPUFeatures(IProcessorSource& source, TCPU& cpu);
void GetCPUExtendedFeatures(IProcessorSource& source, TCPU& cpu);
void GetProcessorCacheInfo(IProcessorSource& source, TCPU& cpu);
void GetExtendedProcessorCacheInfo(IProcessorSource& source, TCPU& cpu);
void VerifyOSSupportForXMMRegisters(IProcessorSource& source, TCPU& cpu);

// The vendor whose CPUID string is VendorString (cvUnknown for none).
TVendor VendorOfString(const std::string& VendorString);

// The 12-character vendor string of a leaf-0 result: EBX, EDX, ECX.
std::string VendorStringOf(const TRegisters& leaf0);

}  // namespace quarvel
