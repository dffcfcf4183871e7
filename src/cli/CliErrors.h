// The two kinds of error the subcommands raise: a usage error (exit code 2)
// and a system or file error (exit code 3). Each carries a one-line message.
#pragma once

#include <stdexcept>

namespace quarvel::cli {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SystemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quarvel::cli
