#include "external/CloseNames.h"

#include <algorithm>
#include <cctype>

namespace quarvel::external {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Edits (insert, delete, replace) that turn a into b.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> CloseNames(std::string_view wanted, const std::vector<std::string>& names,
                                    std::size_t limit) {
  const std::string target = Lower(wanted);
  // About a third of the name, at least one edit and at most three.
  const std::size_t allowed = std::clamp<std::size_t>((target.size() + 1) / 3, 1, 3);
  std::vector<std::pair<std::size_t, std::string>> close;
  for (const std::string& name : names) {
    if (name == wanted) continue;
    const std::string candidate = Lower(name);
    std::size_t distance = EditDistance(target, candidate);
    // Containment counts as close whatever the length difference
    // ("PosEx" and "PosEx_AVX2"), just behind real near-misses.
    if (distance > allowed && !target.empty() &&
        (candidate.find(target) != std::string::npos || target.find(candidate) != std::string::npos) &&
        candidate.size() > 1)
      distance = allowed + 1;
    else if (distance > allowed)
      continue;
    close.emplace_back(distance, name);
  }
  std::sort(close.begin(), close.end());
  close.erase(std::unique(close.begin(), close.end()), close.end());
  std::vector<std::string> result;
  for (auto& [distance, name] : close) {
    if (result.size() == limit) break;
    result.push_back(std::move(name));
  }
  return result;
}

}  // namespace quarvel::external
