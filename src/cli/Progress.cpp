/*
 * Keeps one line on standard error up to date while work runs. The constructor decides once
 * whether progress is shown, Show rewrites the line in place, and Finish removes it. The shown_
 * flag links them, so Finish may be called repeatedly and the destructor can call it again without
 * effect.
 */
#include "cli/Progress.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "harness/ValidationTestTable.h"
#include "platform/Terminal.h"

namespace quarvel::cli {
namespace {

std::string Duration(double seconds) {
  // Rounds to the nearest second before splitting, so 59.6 gives "1:00" and not "0:60".
  const long total = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

}  // namespace

void AddProgressOptions(CLI::App& command, TProgressOptions& options) {
  command.add_flag("-q,--quiet", options.quiet, "No progress on standard error");
}

TProgress::TProgress(const TProgressOptions& options, std::string activity)
    : enabled_(!options.quiet && platform::StandardErrorIsTerminal()),
      activity_(std::move(activity)),
      start_(std::chrono::steady_clock::now()) {}

TProgress::~TProgress() { Finish(); }

void TProgress::Show(std::size_t done, std::size_t total, const std::string& current) {
  if (!enabled_) return;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // The entry now running is done + 1, capped so that a call with done equal to total does not
  // show 11 of 10.
  std::string line = activity_ + " " + std::to_string(std::min(done + 1, total)) + " of " + std::to_string(total);
  if (!current.empty()) line += ": " + current;
  line += ", elapsed " + Duration(elapsed);
  // Assumes the average pace so far: 3 of 10 done in 30 s leaves 30 / 3 * 7 = 70 s, shown as 1:10.
  // With nothing done there is no pace to go by.
  if (done > 0 && done < total) line += ", remaining about " + Duration(elapsed / done * (total - done));
  // Back to the line's start and clear it, so the line is rewritten in place.
  ClearLine();
  std::fprintf(stderr, "%s", line.c_str());
  std::fflush(stderr);
  shownWidth_ = line.size();
  shown_ = true;
}

void TProgress::Finish() {
  if (!shown_) return;
  ClearLine();
  std::fflush(stderr);
  shown_ = false;
}

void TProgress::ClearLine() {
  // A terminal that knows no control sequences ("dumb") gets the old line
  // overwritten with spaces instead.
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::string_view(term) == "dumb") {
    // Overwrites as many columns as the last line had, or the tail of a longer line would remain.
    if (shown_) std::fprintf(stderr, "\r%s", std::string(shownWidth_, ' ').c_str());
    std::fprintf(stderr, "\r");
  } else {
    std::fprintf(stderr, "\r\033[K");
  }
}

std::string ValidationTestProgress(const std::string& name, int test) {
  return name + ", test " + std::to_string(test) + " of " + std::to_string(ValidationTestCount());
}

}  // namespace quarvel::cli
