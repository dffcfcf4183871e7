/*
 * Maps result names back to enumerators by trying each one through KindName or StateName; the
 * match is exact and case-sensitive, while the names in the error texts are written out
 * separately.
 */
#include "sweep/SweepChartData.h"

#include <stdexcept>

namespace quarvel::sweep {

TPatternKind KindNamed(const std::string& name) {
  for (TPatternKind kind : PATTERN_KINDS)
    if (KindName(kind) == name) return kind;
  throw std::invalid_argument("unknown pattern kind \"" + name + "\" (first_absent, from_text or at_end)");
}

TTextState StateNamed(const std::string& name) {
  for (TTextState state : TEXT_STATES)
    if (StateName(state) == name) return state;
  throw std::invalid_argument("unknown state \"" + name + "\" (warm, cold or untrained)");
}

}  // namespace quarvel::sweep
