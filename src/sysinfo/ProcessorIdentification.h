// The steps of the processor identification, each reading the processor
// through a IProcessorSource. GetCPUInfo (declared in TarnwickCPUID.h) runs
// them in order; they are declared here so that each can be tested alone.
#pragma once

#include "sysinfo/TarnwickCPUID.h"

namespace quarvel {

inline constexpr uint64_t ID_FLAG = 0x200000;  // bit 21 of the flags register

// CPUID with EAX = Param and ECX = 0.
void GetCPUID(IProcessorSource& Source, uint32_t Param, TRegisters& Registers);

bool IsCPUID_Available(IProcessorSource& Source);
bool IsFPU_Available(IProcessorSource& Source);
void GetCPUVendor(IProcessorSource& Source, TCPU& Cpu);
void GetCPUFeatures(IProcessorSource& Source, TCPU& Cpu);
void GetCPUExtendedFeatures(IProcessorSource& Source, TCPU& Cpu);
void GetProcessorCacheInfo(IProcessorSource& Source, TCPU& Cpu);
void GetExtendedProcessorCacheInfo(IProcessorSource& Source, TCPU& Cpu);
void VerifyOSSupportForXMMRegisters(IProcessorSource& Source, TCPU& Cpu);

// The vendor whose CPUID string is VendorString (cvUnknown for none).
TVendor VendorOfString(const std::string& VendorString);

// The 12-character vendor string of a leaf-0 result: EBX, EDX, ECX.
std::string VendorStringOf(const TRegisters& Leaf0);

}  // namespace quarvel
