// A text of the largest length, 2^31 - 1, of which only three pages can be
// read: the one ending in its header, the one holding its first characters,
// and the one holding its last characters with the terminator as the page's
// last byte. The pages between and the page after are inaccessible. A search
// near the end of the text, or one that matches at its start, runs as on any
// other text; a scan whose index wraps past the largest 32-bit value, or that
// leaves the text, reads an inaccessible page and faults.
#pragma once

#include <climits>
#include <cstdint>
#include <string_view>

#include "candidates/CountedString.h"
#include "platform/ProtectedPages.h"

namespace quarvel::testing {

class LargestText {
 public:
  static constexpr int32_t LENGTH = INT32_MAX;

  // `head` begins the text and `tail` ends it; every other readable
  // character is `fill`. Throws std::system_error when the 2 GiB of address
  // space cannot be mapped.
  LargestText(std::string_view head, std::string_view tail, char fill);

  CountedString Handle() const { return handle_; }

 private:
  platform::ProtectedPages pages_;
  CountedString handle_ = nullptr;
};

}  // namespace quarvel::testing
