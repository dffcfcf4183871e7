/*
 * Keeps the process's single processor identification together with the name tables for vendors
 * and target classes. InitTarnwickCPUID fills two file-local variables, and the rest of the
 * program reads them through the const references CPU and TarnwickTarget. Until it has run,
 * readers see a zeroed record and twtRTLReplacement.
 */
#include "sysinfo/TarnwickCPUID.h"

namespace quarvel {
namespace {

TCPU identifiedCPU{};
TTarnwickTarget identifiedTarget = twtRTLReplacement;

}  // namespace

// Indexed by TVendor, as is VendorStr, so entries must stay in enum order.
const std::array<TVendorStr, VENDOR_COUNT> VendorIDString = {
    "",             "AuthenticAMD", "CentaurHauls", "CyrixInstead", "GenuineIntel", "GenuineTMx86",
    "NexGenDriven", "RiseRiseRise", "UMC UMC UMC ", "Geode by NSC", "SiS SiS SiS ",
};

const std::array<std::string, VENDOR_COUNT> VendorStr = {
    "Unknown", "AMD",    "Centaur (VIA)", "Cyrix", "Intel",  "Transmeta",
    "NexGen",  "Rise",   "UMC",           "National Semiconductor", "SiS",
};

const std::array<std::string, TARGET_COUNT> TarnwickTargetStr = {
    "RTLReplacement", "Blended_IA32", "Blended_MMX", "Blended_SSE", "Blended_SSE2", "Dothan",
    "Yonah",          "Northwood",    "Presler",     "AMD_64",      "AMD_64X2",
};

const TCPU& CPU = identifiedCPU;
const TTarnwickTarget& TarnwickTarget = identifiedTarget;

void InitTarnwickCPUID() { InitTarnwickCPUID(RealMachine().processor); }

void InitTarnwickCPUID(IProcessorSource& source) {
  identifiedCPU = GetCPUInfo(source);
  // Derived from the record just stored, so it must come second.
  identifiedTarget = GetTarnwickTarget(identifiedCPU);
}

}  // namespace quarvel
