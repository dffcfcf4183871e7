// The errors the engine raises. A front end words them for its own user
// (the terminal program adds the option that helps); each carries a
// one-line message.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// Loaded candidates failed the run: one answered wrongly before anything was
// timed, or their process ended badly. One line per failure ("NAME: why").
class TCandidatesFailed : public TEngineError {
 public:
  explicit TCandidatesFailed(std::vector<std::string> reasons)
      : TEngineError(Joined(reasons)), reasons_(std::move(reasons)) {}
  const std::vector<std::string>& Reasons() const { return reasons_; }

 private:
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
    return text;
  }
  std::vector<std::string> reasons_;
};

// The system failed the run: a library that could not be loaded after all,
// a process or a mapping that could not be made.
class TSystemFailure : public TEngineError {
 public:
  using TEngineError::TEngineError;
};

}  // namespace quarvel::engine
