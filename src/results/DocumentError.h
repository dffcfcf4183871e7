// A result document that cannot be read: not JSON, not a result of this
// program, a format version it does not know, another kind of result than
// the reader takes, or a field of the wrong type. The message names the
// file and, where there is one, the entry and the field.
#pragma once

#include <stdexcept>

namespace quarvel::results {

class TDocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quarvel::results
