// A counted-string header that ends a read-only page, the inaccessible page
// right behind it where the characters would be: reading any character of
// the string faults. A candidate whose entry checks reject the input must
// return 0 on it without touching the characters.
#pragma once

#include <cstdint>

#include "candidates/CountedString.h"
#include "platform/ProtectedPages.h"

namespace quarvel::testing {

class UnreadableCharacters {
 public:
  UnreadableCharacters();

  // Writes `length` into the header (reference count -1) and returns the
  // handle; the header's page is read-only again afterwards.
  CountedString WithLength(int32_t length);

 private:
  platform::ProtectedPages pages_;
};

}  // namespace quarvel::testing
