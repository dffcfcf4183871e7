/*
 * Lays out a counted string at a chosen offset between two closed pages. The static functions turn
 * a length into such an offset, passed on as charsAt. The constructor closes the outer pages once,
 * and Rewrite then reopens, fills and locks only the middle one.
 */
#include "support/PagedString.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace quarvel::testing {
namespace {

constexpr std::size_t RESIDUE_MODULUS = 16;

std::size_t PageSize() { return platform::ProtectedPages::PageSize(); }

}  // namespace

PagedString::PagedString(std::string_view chars, std::size_t charsAt, std::string_view after) : pages_(3) {
  pages_.Protect(0, 1, platform::PageAccess::None);
  pages_.Protect(2, 1, platform::PageAccess::None);
  Rewrite(chars, charsAt, after);
}

void PagedString::Rewrite(std::string_view chars, std::size_t charsAt, std::string_view after) {
  // A sum equal to the page size is accepted: the last character then ends the page and the
  // terminator position falls on the inaccessible page.
  if (charsAt < HEADER_SIZE || charsAt + chars.size() > PageSize())
    throw std::out_of_range("PagedString: the string does not fit in its page");
  char* page = pages_.Page(1);
  pages_.Protect(1, 1, platform::PageAccess::ReadWrite);
  std::memset(page, 0, PageSize());
  char* handle = page + charsAt;
  const int32_t header[2] = {CONSTANT_REFCOUNT, static_cast<int32_t>(chars.size())};
  std::memcpy(handle - HEADER_SIZE, header, sizeof header);
  std::memcpy(handle, chars.data(), chars.size());
  // The fill starts at the terminator position itself, so its first byte replaces the zero there.
  if (!after.empty())
    for (char* byte = handle + chars.size(); byte < page + PageSize(); ++byte)
      *byte = after[static_cast<std::size_t>(byte - handle - chars.size()) % after.size()];
  pages_.Protect(1, 1, platform::PageAccess::Read);
  handle_ = handle;
}

std::size_t PagedString::HeaderAtPageStart() { return HEADER_SIZE; }

std::size_t PagedString::TerminatorEndsPage(std::size_t length) { return PageSize() - 1 - length; }

std::size_t PagedString::LastCharacterEndsPage(std::size_t length) { return PageSize() - length; }

// Steps back from the latest start to the wanted residue. With 4096-byte pages, length 5, residue
// 3 and the terminator kept, latest is 4090, the step is 4103 % 16 = 7, and the result 4083 is 3
// modulo 16.
std::size_t PagedString::LatestStartAtResidue(std::size_t length, std::size_t residue, bool keepTerminator) {
  const std::size_t latest = keepTerminator ? TerminatorEndsPage(length) : LastCharacterEndsPage(length);
  // The page size is a multiple of 16, so the residue of an offset in the
  // page is the residue of its address.
  return latest - (latest + RESIDUE_MODULUS - residue % RESIDUE_MODULUS) % RESIDUE_MODULUS;
}

}  // namespace quarvel::testing
