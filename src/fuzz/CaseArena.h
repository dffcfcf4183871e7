// The memory a worker places its cases in. One memory file is mapped twice:
// a writable view the worker copies the strings into, and a read-only view
// the candidate is handed, so a write to either string faults instead of
// going unseen. In the read-only view each string's pages lie between two
// inaccessible pages, so a read in front of a header or past the block of a
// terminator faults when the string is placed against them. Mapped once per
// worker: placing a case costs no system call. Two gigabytes in front of
// the pattern and four behind the text are kept inaccessible as well, so an
// index that wraps near the largest Offset faults wherever it lands, rather
// than reading whatever happens to be mapped there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "candidates/CountedString.h"
#include "fuzz/FuzzCase.h"

namespace quarvel::fuzz {

// The longest string a case may hold.
inline constexpr std::size_t LONGEST_STRING = (std::size_t{1} << 20) + 64;

// Where a faulting access went.
struct TFaultPlace {
  enum class TArea { Elsewhere, InFrontOfHeader, PastTerminatorBlock, IntoString };
  TArea area = TArea::Elsewhere;
  std::string text;  // "read byte 24 of S, past the 16-byte block of its terminator position ..."
};

// A case whose strings lie elsewhere (read from memory shared with another
// process): placed as the case with the same contents would be.
struct TCaseView {
  std::string_view pattern, text;
  int32_t Offset = 1;
  bool samePointer = false;
  TStringPlacement patternPlacement, textPlacement;
};

struct TPlacedCase {
  CountedString SubStr = nullptr;
  CountedString S = nullptr;
};

class TCaseArena {
 public:
  // Throws std::system_error when the memory cannot be mapped.
  TCaseArena();
  ~TCaseArena();
  TCaseArena(const TCaseArena&) = delete;
  TCaseArena& operator=(const TCaseArena&) = delete;

  // Copies the case's strings into place and returns the handles as the
  // candidate sees them. Throws std::length_error for a string longer than
  // LONGEST_STRING.
  TPlacedCase Place(const TFuzzCase& fuzzCase);
  TPlacedCase Place(const TCaseView& fuzzCase);

  // The case's strings once more, in plain memory of the arena's own
  // (PlainCopy.h), where the reference is asked.
  TPlacedCase PlacePlain(const TFuzzCase& fuzzCase);

  // Where a faulting access at address went, for the case last placed.
  TFaultPlace LocateFault(const void* address, bool write, const TPlacedCase& placed) const;

  // Where the arena's memory begins; an address in another process's arena
  // with the same case placed, as an address in this one.
  uintptr_t Base() const { return reinterpret_cast<uintptr_t>(readable_); }
  const void* SameAddress(uintptr_t address, uintptr_t otherBase) const {
    return reinterpret_cast<const void*>(address - otherBase + Base());
  }

 private:
  enum TSlot { PATTERN_SLOT = 0, TEXT_SLOT = 1, SLOTS = 2 };
  CountedString PlaceString(TSlot slot, std::string_view chars, const TStringPlacement& placement);
  std::size_t DataBytes() const;
  const char* ReadableData(TSlot slot) const;
  char* WritableData(TSlot slot) const;

  std::size_t SlotBytes() const;

  std::size_t dataPages_;
  std::size_t lead_ = 0, tail_ = 0;  // the inaccessible reach in front of the slots and behind them
  char* readable_ = nullptr;  // SLOTS * (dataPages_ + 2) pages, a guard page on either side of each slot
  char* writable_ = nullptr;  // SLOTS * dataPages_ pages, the same memory
  std::unique_ptr<char[]> plain_;  // room for the largest case's plain copy
};

}  // namespace quarvel::fuzz
