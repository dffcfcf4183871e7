/*
 * Builds a string header that ends exactly where an inaccessible page begins.
 */
#include "support/HeaderOnlyString.h"

#include <cstring>

namespace quarvel::testing {

HeaderOnlyString::HeaderOnlyString(int32_t length) : pages_(2) {
  char* characters = pages_.Page(1);
  const int32_t header[2] = {CONSTANT_REFCOUNT, length};
  std::memcpy(characters - HEADER_SIZE, header, sizeof header);
  // Protection comes last, since the memcpy needs a writable page.
  pages_.Protect(0, 1, platform::PageAccess::Read);
  pages_.Protect(1, 1, platform::PageAccess::None);
  handle_ = characters;
}

}  // namespace quarvel::testing
