// The two timed workloads of the benchmark engine, shared by the window's
// Benchmark and the terminal program's repeated timing so that both time
// exactly the same calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "harness/AnswerDigest.h"
#include "harness/HarnessGlobals.h"
#include "harness/SampledCalls.h"
#include "harness/TableCopies.h"

namespace quarvel::workloads {

// One workload: the offsets each table entry is called with, in order; each
// offset has its own result slot.
template <int32_t... Offsets>
struct TWorkload {
  static constexpr std::size_t SLOTS = sizeof...(Offsets);
  static constexpr std::size_t CALLS_PER_ENTRY = sizeof...(Offsets);
};
using TSubBenchmark1Workload = TWorkload<1, 2, 3, 4>;
using TSubBenchmark2Workload = TWorkload<1, 2, 3, 4, 5, 7, 11>;

// Stores a result in its slot and folds it into the run's digest.
[[gnu::always_inline]] inline void Keep(volatile uint32_t& slot, uint64_t& digest, int32_t result) {
  slot = static_cast<uint32_t>(result);
  digest = FoldAnswer(digest, result);
}

// One call per offset, left to right, each result into its own slot.
template <int32_t... Offsets, std::size_t... Slot>
[[gnu::always_inline]] inline void CallAtOffsets(CountedString subStr, CountedString s, volatile uint32_t* slots,
                                                 uint64_t& digest, std::index_sequence<Slot...>) {
  (Keep(slots[Slot], digest, PosExFunction(subStr, s, Offsets)), ...);
}

// The calls of one pair of the table at every offset, from the copy
// `shift` bytes after the first.
template <int32_t... Offsets>
[[gnu::always_inline]] inline void CallPair(TWorkload<Offsets...>, const TTableCopies& copies, std::size_t pair,
                                            uintptr_t shift, volatile uint32_t* slots, uint64_t& digest) {
  CallAtOffsets<Offsets...>(InCopy(copies.subStrs[pair], shift), InCopy(copies.strings[pair], shift), slots, digest,
                            std::make_index_sequence<sizeof...(Offsets)>());
}

// The timed part of one run: nothing but the candidate calls. The entries
// are read by index, each pass from the next copy of its half of the table
// (copies, prepared before the run; entries first .. end-1 lie in one
// half); every call goes through the current-candidate pointer, stores its
// result in its slot and folds it into digest, which the run goes on from
// and returns: a run that skipped a call or gave one wrong answer ends on
// another digest. While CallSampling has a checking function, one pass in
// its interval calls one pair through it instead.
template <int32_t... Offsets>
[[gnu::noinline]] uint64_t RunPasses(TWorkload<Offsets...> workload, const TTableCopies& copies, uint32_t passes,
                                     std::size_t first, std::size_t end, volatile uint32_t* slots, uint64_t digest) {
  const std::size_t half = copies.HalfOf(first);
  const TCopiedHalf& copied = copies.halves[half];
  const uintptr_t lastShift = copied.copyBytes * (copied.copies - 1);
  uintptr_t shift = copied.copyBytes * TakeCopies(copies, half, passes);
  TCallSampling& sampling = CallSampling;
  const bool sampled = sampling.checked != nullptr && end > first;
  uint32_t toSample = sampled ? sampling.passesToNext : UINT32_MAX;
  for (uint32_t pass = 0; pass < passes; ++pass) {
    if (toSample != 0) [[likely]] {
      --toSample;
      for (std::size_t k = first; k < end; ++k) CallPair(workload, copies, k, shift, slots, digest);
    } else {
      const std::size_t checkedPair = first + sampling.sampled++ % (end - first);
      for (std::size_t k = first; k < checkedPair; ++k) CallPair(workload, copies, k, shift, slots, digest);
      const TPosExFunction direct = PosExFunction;
      PosExFunction = sampling.checked;
      CallPair(workload, copies, checkedPair, shift, slots, digest);
      PosExFunction = direct;
      for (std::size_t k = checkedPair + 1; k < end; ++k) CallPair(workload, copies, k, shift, slots, digest);
      toSample = sampling.interval - 1;
    }
    shift = shift == lastShift ? 0 : shift + copied.copyBytes;
  }
  if (sampled) sampling.passesToNext = toSample;
  return digest;
}

}  // namespace quarvel::workloads
