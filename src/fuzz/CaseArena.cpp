/*
 * Lays out a case's two strings so that stray accesses fault, and turns a fault's address back
 * into words. The constructor maps one memory file as a plain writable range and again, slot by
 * slot, inside a reserved inaccessible range. Placing a string picks an offset in its slot, writes
 * through the writable view and returns the same offset in the read-only view. Each slot is reused
 * by the next case, so LocateFault, which reads the length back through the handle, must run
 * before another case is placed.
 */
#include "fuzz/CaseArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "fuzz/PlainCopy.h"
#include "platform/ProtectedPages.h"
#include "platform/SystemError.h"

namespace quarvel::fuzz {
namespace {

constexpr std::size_t BLOCK = 16;
// Placements choose the first character's address modulo this span; the data pages start on a page
// boundary, so an offset's residue is also the address's.
constexpr std::size_t RESIDUE_SPAN = 64;
// Room in front of a string placed Inside: its header and a whole residue
// span, so nothing it may read comes near the guard page.
constexpr std::size_t INSIDE_START = 2 * RESIDUE_SPAN;
// The inaccessible reach around the slots: past the largest distance a
// 32-bit index reaches, on either side. Address space only, no memory.
constexpr std::size_t FAR_LEAD = (std::size_t{1} << 31) + (std::size_t{1} << 20);
constexpr std::size_t FAR_TAIL = std::size_t{1} << 32;

std::size_t PageSize() { return platform::ProtectedPages::PageSize(); }

// The characters may start at any residue, so the fields can be unaligned; memcpy writes them
// without needing alignment.
void WriteHeader(char* chars, int32_t length, int32_t refCount) {
  std::memcpy(chars + REFCOUNT_FIELD_OFFSET, &refCount, sizeof refCount);
  std::memcpy(chars + LENGTH_FIELD_OFFSET, &length, sizeof length);
}

// A file descriptor that is closed when it goes out of scope.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : fd_(fd) {}
  ~TFileDescriptor() { ::close(fd_); }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

// The sum is rounded up to whole pages: with 4096-byte pages, 262144 + 128 + 128 bytes take 65
// pages, or 266240 bytes.
TCaseArena::TCaseArena()
    : dataPages_((LONGEST_STRING + INSIDE_START + 2 * RESIDUE_SPAN + PageSize() - 1) / PageSize()),
      plain_(new char[LargestPlainCopyBytes()]) {
  // The descriptor is needed only while mapping; the mappings keep the memory alive after it is
  // closed.
  const TFileDescriptor file(::memfd_create("quarvel-fuzz-case", MFD_CLOEXEC));
  if (file.Get() < 0) platform::RaiseLastOSError("memfd_create");
  const std::size_t dataBytes = DataBytes();
  // A new memory file is empty, and touching a mapped page beyond its end would raise SIGBUS.
  if (::ftruncate(file.Get(), static_cast<off_t>(SLOTS * dataBytes)) != 0) platform::RaiseLastOSError("ftruncate");

  const std::size_t slotBytes = SlotBytes();
  const int reserve = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  lead_ = FAR_LEAD;
  tail_ = FAR_TAIL;
  void* reserved = ::mmap(nullptr, lead_ + SLOTS * slotBytes + tail_, PROT_NONE, reserve, -1, 0);
  if (reserved == MAP_FAILED) {
    // Under a limit of the address space: the guard pages alone.
    lead_ = tail_ = 0;
    reserved = ::mmap(nullptr, SLOTS * slotBytes, PROT_NONE, reserve, -1, 0);
  }
  if (reserved == MAP_FAILED) platform::RaiseLastOSError("mmap");
  readable_ = static_cast<char*>(reserved) + lead_;
  void* writable = ::mmap(nullptr, SLOTS * dataBytes, PROT_READ | PROT_WRITE, MAP_SHARED, file.Get(), 0);
  if (writable == MAP_FAILED) {
    ::munmap(readable_ - lead_, lead_ + SLOTS * slotBytes + tail_);
    platform::RaiseLastOSError("mmap");
  }
  writable_ = static_cast<char*>(writable);
  for (int slot = 0; slot < SLOTS; ++slot) {
    // MAP_FIXED replaces reserved pages in place and skips one page at each end of the slot. With
    // 65 data pages, slot 0 has data in pages 1 to 65 and slot 1 in pages 68 to 132; pages 0, 66,
    // 67 and 133 stay inaccessible.
    void* view = ::mmap(readable_ + slot * slotBytes + PageSize(), dataBytes, PROT_READ, MAP_SHARED | MAP_FIXED,
                        file.Get(), static_cast<off_t>(slot * dataBytes));
    if (view == MAP_FAILED) {
      // Saved first, since munmap may change errno. The destructor does not run when a constructor
      // throws, so both mappings are released here.
      const int error = errno;
      ::munmap(readable_ - lead_, lead_ + SLOTS * slotBytes + tail_);
      ::munmap(writable_, SLOTS * dataBytes);
      platform::RaiseOSError(error, "mmap");
    }
  }
}

TCaseArena::~TCaseArena() {
  ::munmap(readable_ - lead_, lead_ + SLOTS * SlotBytes() + tail_);
  ::munmap(writable_, SLOTS * DataBytes());
}

std::size_t TCaseArena::DataBytes() const { return dataPages_ * PageSize(); }

std::size_t TCaseArena::SlotBytes() const { return DataBytes() + 2 * PageSize(); }

const char* TCaseArena::ReadableData(TSlot slot) const {
  return readable_ + slot * SlotBytes() + PageSize();
}

// The writable view has no guard pages, so its slots are DataBytes apart, not SlotBytes.
char* TCaseArena::WritableData(TSlot slot) const { return writable_ + slot * DataBytes(); }

TPlacedCase TCaseArena::Place(const TFuzzCase& fuzzCase) {
  return Place(TCaseView{fuzzCase.pattern, fuzzCase.text, fuzzCase.Offset, fuzzCase.samePointer,
                         fuzzCase.patternPlacement, fuzzCase.textPlacement});
}

TPlacedCase TCaseArena::Place(const TCaseView& fuzzCase) {
  TPlacedCase placed;
  placed.S = PlaceString(TEXT_SLOT, fuzzCase.text, fuzzCase.textPlacement);
  // With a shared pointer the pattern slot and the pattern's own placement go unused, and a null S
  // makes both handles null.
  placed.SubStr =
      fuzzCase.samePointer ? placed.S : PlaceString(PATTERN_SLOT, fuzzCase.pattern, fuzzCase.patternPlacement);
  return placed;
}

TPlacedCase TCaseArena::PlacePlain(const TFuzzCase& fuzzCase) {
  // WritePlainCopy is given no buffer size, so the lengths are checked before it writes.
  if (fuzzCase.pattern.size() > LONGEST_STRING || fuzzCase.text.size() > LONGEST_STRING)
    throw std::length_error("a string of the case is longer than the fuzzer places");
  return WritePlainCopy(plain_.get(), fuzzCase);
}

CountedString TCaseArena::PlaceString(TSlot slot, std::string_view chars, const TStringPlacement& placement) {
  if (placement.form == TStringForm::Null) return nullptr;
  if (chars.size() > LONGEST_STRING) throw std::length_error("a string of the case is longer than the fuzzer places");
  const std::size_t end = DataBytes();
  const std::size_t length = placement.form == TStringForm::ZeroLengthField ? 0 : chars.size();
  const std::size_t residue = placement.residue % RESIDUE_SPAN;
  // The offset of the first character in the slot's data pages.
  std::size_t at = 0;
  switch (placement.edge) {
    case TEdge::Inside: at = INSIDE_START + residue; break;
    // The smallest offset with this residue that leaves room for the header: a residue equal to
    // HEADER_SIZE gives HEADER_SIZE itself, one less gives HEADER_SIZE + 63.
    case TEdge::AfterGuard: at = (residue + RESIDUE_SPAN - HEADER_SIZE) % RESIDUE_SPAN + HEADER_SIZE; break;
    case TEdge::BeforeGuard: {
      const std::size_t latest = end - 1 - length;  // the terminator on the last byte
      // The last offset with this residue that still fits the terminator. With 266240 data bytes
      // and length 10, latest is 266229: residue 53 gives 266229, while residue 0 gives 266176 and
      // leaves 53 bytes behind the terminator.
      at = (latest - residue) / RESIDUE_SPAN * RESIDUE_SPAN + residue;
      break;
    }
    case TEdge::TightBeforeGuard: {
      const std::size_t latest = end - 1 - length;
      const std::size_t blockResidue = residue % BLOCK;
      // Keeping the residue only modulo 16 puts the terminator in the last block before the guard
      // page. In the same example residue 0 gives 266224, with the terminator at 266234 and the
      // block ending at 266240.
      at = (latest - blockResidue) / BLOCK * BLOCK + blockResidue;
      break;
    }
  }
  char* target = WritableData(slot) + at;
  WriteHeader(target, static_cast<int32_t>(length), placement.refCount);
  // A string with a length field of 0 still has its characters behind it,
  // as far as they fit in front of the inaccessible page.
  std::memcpy(target, chars.data(), std::min(chars.size(), end - at));
  if (placement.form == TStringForm::Counted) {
    // The terminator position, and the rest of its block, hold the chosen
    // byte: garbage that must not decide the result.
    const std::size_t terminator = at + length;
    // A terminator at offset 40 fills 8 bytes up to 48; one at 48 fills a whole block up to 64.
    // The end of the data is a multiple of 16, so the fill stays inside it.
    const std::size_t blockEnd = (terminator / BLOCK + 1) * BLOCK;
    std::memset(WritableData(slot) + terminator, static_cast<unsigned char>(placement.terminator),
                blockEnd - terminator);
  }
  return ReadableData(slot) + at;
}

TFaultPlace TCaseArena::LocateFault(const void* address, bool write, const TPlacedCase& placed) const {
  using TArea = TFaultPlace::TArea;
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  const std::size_t slotBytes = SlotBytes();
  const auto base = reinterpret_cast<std::uintptr_t>(readable_);
  const std::uintptr_t slotsEnd = base + SLOTS * slotBytes;
  if (where < base - lead_ || where >= slotsEnd + tail_)
    return {TArea::Elsewhere, std::string(write ? "wrote to" : "read at") + " an address outside both strings"};
  // The reach in front belongs to the first slot, the one behind to the last.
  const auto slot = where < base       ? PATTERN_SLOT
                    : where >= slotsEnd ? TEXT_SLOT
                                        : static_cast<TSlot>((where - base) / slotBytes);
  const CountedString handle = slot == TEXT_SLOT ? placed.S : placed.SubStr;
  const char* name = slot == TEXT_SLOT || placed.SubStr == placed.S ? "S" : "SubStr";
  const auto data = reinterpret_cast<std::uintptr_t>(ReadableData(slot));
  if (write && where >= data && where < data + DataBytes()) {
    if (handle == nullptr) return {TArea::IntoString, std::string("wrote to the memory of ") + name};
    const auto first = reinterpret_cast<std::uintptr_t>(handle);
    // Signed, because the header lies at negative positions. For length 5, -1 is the header, 4 a
    // character, 5 the terminator position and 6 behind it.
    const auto at = static_cast<long long>(where - first);
    const int32_t length = LengthOf(handle);
    const char* what = at < 0 ? "its header" : at < length ? "a character" : at == length ? "its terminator position"
                                                                                          : "the bytes behind it";
    return {TArea::IntoString, std::string("wrote to ") + name + " at byte " + std::to_string(at) + " (" + what + ")"};
  }
  if (where < data) {
    const auto header = handle == nullptr ? data : reinterpret_cast<std::uintptr_t>(handle) - HEADER_SIZE;
    return {TArea::InFrontOfHeader,
            std::string("read ") + std::to_string(header - where) + " bytes in front of " + name + "'s header"};
  }
  const auto first = handle == nullptr ? data : reinterpret_cast<std::uintptr_t>(handle);
  // Blocks are counted by address, not from the first character: a string starting 8 bytes into a
  // block with length 24 has its terminator 32 bytes past that block's start, so the reported end
  // is byte 40.
  const std::uintptr_t blockEnd = ((first + static_cast<std::uintptr_t>(LengthOf(handle))) / BLOCK + 1) * BLOCK;
  return {TArea::PastTerminatorBlock, std::string("read byte ") + std::to_string(where - first) + " of " + name +
                                          ", past the 16-byte block of its terminator position (the block ends "
                                          "before byte " + std::to_string(blockEnd - first) + ")"};
}

}  // namespace quarvel::fuzz
