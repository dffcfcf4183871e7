/*
 * Words the verdict of an entry and counts verdicts for a summary line, with a skip reason
 * outranking the failed flag in both.
 */
#include "cli/VerdictTable.h"

namespace quarvel::cli {

std::string VerdictText(const TVerdictEntry& entry) {
  if (!entry.skipReason.empty()) return "skipped: " + entry.skipReason;
  return entry.failed ? "Failed" : "Passed";
}

void TVerdictCount::Add(const TVerdictEntry& entry) {
  ++total_;
  if (!entry.skipReason.empty())
    ++skipped_;
  else if (entry.failed)
    ++failed_;
}

// Passed is what remains: 4 added, 1 failed and 1 skipped give "2 passed, 1 failed, 1 skipped of
// 4".
std::string TVerdictCount::Summary() const {
  return std::to_string(total_ - failed_ - skipped_) + " passed, " + std::to_string(failed_) + " failed" +
         (skipped_ > 0 ? ", " + std::to_string(skipped_) + " skipped" : std::string()) + " of " +
         std::to_string(total_);
}

}  // namespace quarvel::cli
