/*
 * Builds a repeatable report: CandidateEntries supplies the names in turn, a seeded generator
 * supplies two partial results per line, and a stable sort by their sum puts the finished
 * tab-separated lines in order.
 */
#include "support/BenchTestReport.h"

#include <algorithm>
#include <random>
#include <utility>

#include "candidates/CandidateTable.h"

namespace quarvel::testing {

std::vector<std::string> BenchTestReport(int lines, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::pair<int, std::string>> rows;
  const auto entries = CandidateEntries();
  for (int line = 0; line < lines; ++line) {
    const auto& entry = entries[static_cast<std::size_t>(line) % entries.size()];
    // Gives 200 to 239, and sub2 180 to 219, so totals lie between 380 and 458.
    const int sub1 = 200 + static_cast<int>(random() % 40);
    const int sub2 = 180 + static_cast<int>(random() % 40);
    rows.emplace_back(sub1 + sub2, entry.name + "\t" + "048C"[line % 4] + "\t" + std::to_string(sub1) + "\t" +
                                       std::to_string(sub2) + "\t" + std::to_string(sub1 + sub2));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> report;
  for (auto& row : rows) report.push_back(std::move(row.second));
  return report;
}

}  // namespace quarvel::testing
