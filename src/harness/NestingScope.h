// Counts one level of nesting for the lifetime of the scope: a running
// handler, a batch run in progress.
#pragma once

namespace quarvel {

class TNestingScope {
 public:
  explicit TNestingScope(int& depth) : depth_(depth) { ++depth_; }
  ~TNestingScope() { --depth_; }
  TNestingScope(const TNestingScope&) = delete;
  TNestingScope& operator=(const TNestingScope&) = delete;

 private:
  int& depth_;
};

}  // namespace quarvel
