// The errors the engine raises. A front end words them for its own user
// (the terminal program adds the option that helps); each carries a
// one-line message.
#pragma once

#include <stdexcept>

namespace quarvel::engine {

class TEngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The baseline's own timing failed, so no ratio can be formed.
class TBaselineFailure : public TEngineError {
 public:
  using TEngineError::TEngineError;
};

}  // namespace quarvel::engine
