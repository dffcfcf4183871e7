// The lines of a size-sweep chart read from a sweep document: per
// contestant its median gigabytes per second at each size for one pattern
// kind and state, the read loop's line being the ceiling.
#pragma once

#include <string>
#include <string_view>

#include "sweep/SweepChartData.h"

namespace quarvel::results {

// Whether Contents is a result document of any kind or version (JSON with a
// "format_version" or a "kind"), rather than report lines.
bool IsResultDocument(std::string_view contents);

// Whether Contents is JSON of any shape.
bool IsJson(std::string_view contents);

// The chart of one kind and state. Raises TDocumentError for a file that
// is no sweep document (naming the file), sweep::SweepChartInputError for a
// sweep without figures for that kind and state.
sweep::TSweepChartData ReadSweepChart(const std::string& file, std::string_view contents, sweep::TPatternKind kind,
                                      sweep::TTextState state);

}  // namespace quarvel::results
