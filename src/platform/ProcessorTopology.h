// Which logical processors the machine has online and the initial APIC
// identifier the kernel recorded for each, independent of the processors
// the calling process may run on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::platform {

// Every online logical processor of the machine, ascending, whatever the
// affinity of the process: the kernel's online list, or 0 .. count - 1
// where that list cannot be read.
std::vector<uint32_t> OnlineProcessors();

// A kernel processor list such as "0-3,8,10-11"; nullopt when malformed.
std::optional<std::vector<uint32_t>> ParseProcessorList(std::string_view text);

// The initial APIC identifier of each processor (the low 8 bits, as bits
// 31..24 of EBX of CPUID leaf 1 carry it), as the kernel recorded them when
// it brought each processor up; empty when the kernel's table cannot be read.
std::map<uint32_t, uint32_t> KernelInitialApicIds();

// The same from the text of the kernel's processor table: one block per
// processor with "processor : N" and "initial apicid : M" lines.
std::map<uint32_t, uint32_t> ParseInitialApicIds(std::string_view cpuinfo);

}  // namespace quarvel::platform
