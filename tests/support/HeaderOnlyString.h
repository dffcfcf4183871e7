// A counted string of which only the header can be read: the header fills
// the last 8 bytes of a read-only page and the characters would begin on the
// inaccessible page after it. A candidate that reads any character of it, or
// the terminator, faults; so inputs that must be refused before a character
// is read can be told from inputs refused after reading.
#pragma once

#include <cstdint>

#include "candidates/CountedString.h"
#include "platform/ProtectedPages.h"

namespace quarvel::testing {

class HeaderOnlyString {
 public:
  explicit HeaderOnlyString(int32_t length);

  CountedString Handle() const { return handle_; }

 private:
  platform::ProtectedPages pages_;
  CountedString handle_ = nullptr;
};

}  // namespace quarvel::testing
