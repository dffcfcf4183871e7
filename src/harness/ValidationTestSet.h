// One row of the validation test set: a pattern, a text, a start position and
// the result the contract demands for them.
#pragma once

#include <cstdint>

#include "candidates/SharedString.h"

namespace quarvel {

struct TTestSet {
  SharedString SubStr;
  SharedString S;
  int32_t Offset;
  int32_t CorrectResult;
};

}  // namespace quarvel
