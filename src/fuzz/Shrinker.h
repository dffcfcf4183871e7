// Makes a failing case as small as it goes while it keeps failing the same
// way: a shorter text and pattern, fewer distinct bytes, a smaller Offset,
// a plainer placement and terminator, each step kept only if the case still
// fails. The placement that makes a case fail survives, since a step that
// loses it no longer fails.
#pragma once

#include <cstddef>
#include <functional>

#include "fuzz/FuzzCase.h"

namespace quarvel::fuzz {

struct TShrunkCase {
  TFuzzCase fuzzCase;
  std::size_t attempts = 0;  // cases tried
};

// stillFails(c) says whether c fails as the original did. At most
// maxAttempts cases are tried, and fewer of long ones: 256 MiB of
// characters in all.
TShrunkCase Shrink(const TFuzzCase& failing, const std::function<bool(const TFuzzCase&)>& stillFails,
                   std::size_t maxAttempts = 20000);

}  // namespace quarvel::fuzz
