// Keeps new mappings near the program's code while an instance lives.
//
// The kernel puts a mapping made without an address, such as a shared
// library that dlopen maps, tens of TiB away from the program's own code.
// On some processors a call to code that far away costs more than a call
// within the program: on the AMD EPYC this was measured on, a loaded copy
// of a built-in candidate took about 1 ns longer per call of sub-benchmark 1
// (15 to 35%) from 64 GiB away from its caller on, and within 32 GiB no
// more than the built-in copies differ among themselves. A
// library mapped while an instance lives lands just below the program's
// image, so a loaded candidate is timed as fairly as a built-in one.
//
// How: the kernel hands out the highest free range below its mapping area's
// top. The constructor reserves every free range from the program's code
// up to that top (the heap's room to grow among them), inaccessible and
// without memory behind it; the destructor releases them. Meanwhile malloc
// takes its memory from mappings instead of the heap, as it does whenever
// the heap cannot grow. Where a range cannot be reserved, the kernel's own
// choice stands: placement is a matter of speed, never of correctness.
// Under a limit on the address space (ulimit -v), which counts reserved
// ranges too, nothing is reserved.
#pragma once

#include <cstdint>
#include <vector>

namespace quarvel::platform {

// A mapping as /proc/self/maps lists it.
struct TMappedRange {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool isStack = false;
};

struct TFreeRange {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool operator==(const TFreeRange&) const = default;
};

// The free ranges to reserve so that the next mapping goes below `from`
// (or below the mapping that holds it): every free range between `from` and
// the end of the highest mapping below the stack, given the mappings in
// ascending order. None where the stack is not among them, so its room to
// grow is never taken.
std::vector<TFreeRange> FreeRangesAbove(const std::vector<TMappedRange>& mappings, std::uintptr_t from);

// How far `address` lies from the program's code, in bytes.
std::uintptr_t DistanceFromProgramCode(const void* address);

class TNearbyMappings {
 public:
  TNearbyMappings();
  ~TNearbyMappings();
  TNearbyMappings(const TNearbyMappings&) = delete;
  TNearbyMappings& operator=(const TNearbyMappings&) = delete;

  // Whether ranges may be reserved: the address space is not limited.
  static bool CanReserve();

  // The ranges held, for a check that they are given back.
  const std::vector<TFreeRange>& Reserved() const { return reserved_; }

 private:
  std::vector<TFreeRange> reserved_;
};

}  // namespace quarvel::platform
