#include "support/LargestText.h"

#include <cstring>
#include <stdexcept>

namespace quarvel::testing {
namespace {

using platform::PageAccess;
using platform::ProtectedPages;

// The characters begin on page 1, right after the header at the end of page
// 0. The length is one less than a multiple of the page size, so the
// terminator is the last byte of the last character page.
constexpr std::size_t FIRST_CHARACTER_PAGE = 1;

std::size_t CharacterPages() { return (static_cast<std::size_t>(LargestText::LENGTH) + 1) / ProtectedPages::PageSize(); }

}  // namespace

LargestText::LargestText(std::string_view head, std::string_view tail, char fill)
    : pages_(FIRST_CHARACTER_PAGE + CharacterPages() + 1) {
  const std::size_t pageSize = ProtectedPages::PageSize();
  if (head.size() > pageSize || tail.size() >= pageSize) throw std::out_of_range("LargestText: head or tail too long");
  char* characters = pages_.Page(FIRST_CHARACTER_PAGE);
  const std::size_t lastPage = FIRST_CHARACTER_PAGE + CharacterPages() - 1;
  char* terminator = characters + LENGTH;

  const int32_t header[2] = {CONSTANT_REFCOUNT, LENGTH};
  std::memcpy(characters - HEADER_SIZE, header, sizeof header);
  std::memset(characters, fill, pageSize);
  std::memcpy(characters, head.data(), head.size());
  std::memset(pages_.Page(lastPage), fill, pageSize);
  std::memcpy(terminator - tail.size(), tail.data(), tail.size());
  *terminator = '\0';

  pages_.Protect(0, FIRST_CHARACTER_PAGE + 1, PageAccess::Read);
  pages_.Protect(FIRST_CHARACTER_PAGE + 1, lastPage - FIRST_CHARACTER_PAGE - 1, PageAccess::None);
  pages_.Protect(lastPage, 1, PageAccess::Read);
  pages_.Protect(lastPage + 1, 1, PageAccess::None);
  handle_ = characters;
}

}  // namespace quarvel::testing
