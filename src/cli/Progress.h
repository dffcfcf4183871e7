// Progress on standard error while a subcommand runs: entry i of n, the
// entry and test running, elapsed and remaining time. Shown only when
// standard error is a terminal and --quiet is not given; results never go
// there.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace CLI {
class App;
}

namespace quarvel::cli {

struct TProgressOptions {
  bool quiet = false;
};

void AddProgressOptions(CLI::App& command, TProgressOptions& options);

// What a validation shows while test runs: "name, test N of COUNT".
std::string ValidationTestProgress(const std::string& name, int test);

class TProgress {
 public:
  TProgress(const TProgressOptions& options, std::string activity);
  ~TProgress();
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  // done entries of total are finished; current names what runs now
  // (may be empty).
  void Show(std::size_t done, std::size_t total, const std::string& current);
  // Clears the progress line.
  void Finish();

 private:
  bool enabled_;
  void ClearLine();

  bool shown_ = false;
  std::size_t shownWidth_ = 0;
  std::string activity_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace quarvel::cli
