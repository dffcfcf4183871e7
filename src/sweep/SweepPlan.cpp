/*
 * Spells the sweep's kinds and states as text and picks the text sizes to run. SweepSizes walks
 * the fixed series and keeps what lies in the caller's range, needing SizeText only to word its
 * error.
 */
#include "sweep/SweepPlan.h"

#include <stdexcept>

namespace quarvel::sweep {

std::string KindName(TPatternKind kind) {
  switch (kind) {
    case TPatternKind::FirstAbsent: return "first_absent";
    case TPatternKind::FromText: return "from_text";
    case TPatternKind::AtEnd: return "at_end";
  }
  // Reached only by a value that is none of the enumerators, such as one cast from an integer.
  throw std::invalid_argument("unknown pattern kind");
}

std::string StateName(TTextState state) {
  switch (state) {
    case TTextState::Warm: return "warm";
    case TTextState::Cold: return "cold";
    case TTextState::Untrained: return "untrained";
  }
  throw std::invalid_argument("unknown text state");
}

std::vector<std::size_t> SweepSizes(std::size_t smallest, std::size_t largest) {
  std::vector<std::size_t> sizes;
  // The bounds filter the series and need not be members of it: 100 to 5000 gives 256, 1024 and
  // 4096.
  for (std::size_t size = SMALLEST_SIZE; size <= LARGEST_SIZE; size *= SIZE_STEP)
    if (size >= smallest && size <= largest) sizes.push_back(size);
  if (sizes.empty())
    throw std::invalid_argument("no text size of the sweep (" + SizeText(SMALLEST_SIZE) + " to " +
                                SizeText(LARGEST_SIZE) + ", each " + std::to_string(SIZE_STEP) +
                                " times the last) lies between " + std::to_string(smallest) + " and " +
                                std::to_string(largest) + " bytes");
  return sizes;
}

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t KIB = 1024;
  // Only exact multiples take the larger unit, so nothing is rounded: 1536 stays "1536 B".
  if (bytes >= KIB * KIB && bytes % (KIB * KIB) == 0) return std::to_string(bytes / (KIB * KIB)) + " MiB";
  if (bytes >= KIB && bytes % KIB == 0) return std::to_string(bytes / KIB) + " KiB";
  return std::to_string(bytes) + " B";
}

}  // namespace quarvel::sweep
