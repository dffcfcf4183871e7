// Validation test 20: a pattern and a text that fill whole pages, with an
// inaccessible page right in front of the pattern's header and both strings
// read-only. The candidate passes when it returns at all; its result is not
// compared, and a fault fails the test without a message box.
#include <cstdint>
#include <cstring>

#include "harness/MainForm.h"
#include "harness/ValidationConstants.h"
#include "harness/ValidationSweep.h"
#include "platform/ProtectedPages.h"

namespace quarvel {
namespace {

using platform::PageAccess;
using platform::ProtectedPages;

// Writes a constant string's header (reference count -1) at `header` and
// byte(I) as character I; no terminator follows. Returns the handle.
template <class Byte>
CountedString BuildPageString(char* header, int32_t length, Byte byte) {
  const int32_t refCount = CONSTANT_REFCOUNT;
  std::memcpy(header, &refCount, sizeof refCount);
  std::memcpy(header + sizeof refCount, &length, sizeof length);
  char* const chars = header + HEADER_SIZE;
  for (int32_t I = 0; I < length; ++I) chars[I] = static_cast<char>(byte(I));
  return chars;
}

// Sets the protection of every page of the block that holds at least one
// byte of [address, address + length). Raises the system's error on failure.
void ProtectRange(ProtectedPages& block, const char* address, std::size_t length, PageAccess access) {
  const std::size_t pageSize = ProtectedPages::PageSize();
  const std::size_t firstPage = static_cast<std::size_t>(address - block.Base()) / pageSize;
  const std::size_t lastPage = static_cast<std::size_t>(address + length - 1 - block.Base()) / pageSize;
  block.Protect(firstPage, lastPage - firstPage + 1, access);
}

}  // namespace

bool TMainForm::Validate20() {
  constexpr int VALIDATENO = 20;
  BeginValidate(VALIDATENO);
  bool result = false;
  // Every page of the block is made read-write again and unmapped when the
  // test ends, however it ends.
  ProtectedPages block(MEMBLOCK_SIZE / PAGE_SIZE);
  const auto start = reinterpret_cast<std::uintptr_t>(block.Base());
  char* const pageF = block.Base() + (((start | (PAGE_SIZE - 1)) + 1) - start);
  char* const pageSS = pageF + PAGE_SIZE;
  char* const pageM = pageSS + PAGE_SIZE;
  char* const pageS = pageM + PAGE_SIZE;
  char* const pageL = pageS + PAGE_COUNT_S * PAGE_SIZE;

  const CountedString SubStr = BuildPageString(pageSS, SUBSTR_LENGTH, [](int32_t I) { return I % 256; });
  const CountedString S = BuildPageString(pageS, S_LENGTH, [](int32_t I) { return (256 - I % 256) % 256; });

  // The read-only ranges start 8 bytes into their first page, so they also
  // cover the page after each string: only page F stays inaccessible.
  ProtectRange(block, pageF, PAGE_SIZE, PageAccess::None);
  ProtectRange(block, pageM, PAGE_SIZE, PageAccess::None);
  ProtectRange(block, pageL, PAGE_SIZE, PageAccess::None);
  ProtectRange(block, SubStr, PAGE_COUNT_SUBSTR * PAGE_SIZE, PageAccess::Read);
  ProtectRange(block, S, PAGE_COUNT_S * PAGE_SIZE, PageAccess::Read);

  try {
    CallCandidate(SubStr, S, 1);
    result = true;
  } catch (const platform::CandidateFault&) {
    // A fault inside the candidate is this test's failure; no ErrorTrap.
    ObserveFailingInput(VALIDATENO, SubStr, S, 1);
  }
  return result;
}

}  // namespace quarvel
