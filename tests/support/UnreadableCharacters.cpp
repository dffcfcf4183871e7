/*
 * Each call to WithLength rewrites the same eight header bytes, so a handle returned earlier shows
 * the new length too and only one length can be in use at a time.
 */
#include "support/UnreadableCharacters.h"

#include <cstring>

namespace quarvel::testing {

namespace {
constexpr std::size_t HEADER_PAGE = 0;
constexpr std::size_t CHARACTERS_PAGE = 1;
}  // namespace

UnreadableCharacters::UnreadableCharacters() : pages_(2) {
  pages_.Protect(CHARACTERS_PAGE, 1, platform::PageAccess::None);
  pages_.Protect(HEADER_PAGE, 1, platform::PageAccess::Read);
}

CountedString UnreadableCharacters::WithLength(int32_t length) {
  char* const chars = pages_.Page(CHARACTERS_PAGE);
  const int32_t header[2] = {CONSTANT_REFCOUNT, length};
  pages_.Protect(HEADER_PAGE, 1, platform::PageAccess::ReadWrite);
  // The header ends exactly where the inaccessible page begins.
  std::memcpy(chars - HEADER_SIZE, header, sizeof header);
  pages_.Protect(HEADER_PAGE, 1, platform::PageAccess::Read);
  return chars;
}

}  // namespace quarvel::testing
