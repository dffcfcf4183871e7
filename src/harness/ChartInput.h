// The lines a chart is drawn from when it is read from a file: a block of a
// cumulative benchmark file (the lines after a pair of header lines, up to
// the empty line that closes the block; the last one unless told), all its
// blocks, or the whole of a saved report.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "harness/ChartData.h"

namespace quarvel {

// A file that holds no chart: no benchmark line, or a line that is no
// report line. The message names the line.
class ChartInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The table holds 21 algorithms; a file with hundreds is no result file.
inline constexpr std::size_t MAX_CHART_ALGORITHMS = 200;

// Which blocks of a cumulative file a chart shows.
struct TBlockChoice {
  bool All = false;        // every block, their runs together
  std::size_t Number = 0;  // 1-based; 0: the last block
  // A block that holds an earlier block's lines again gives its own runs
  // only (as with All); otherwise it is drawn as the window showed it.
  bool OwnRunsOnly = false;
};

// The chart data of a file's bytes, its Source naming the block, its date
// and processor; raises ChartInputError, also for a block the file does
// not hold, a score out of range and more than MAX_CHART_ALGORITHMS
// algorithms.
// The number of blocks of a cumulative file; 0 for a saved report.
std::size_t CountBlocks(std::string_view Contents);

TChartData ReadChartInput(std::string_view Contents, char DecimalSeparator, const TBlockChoice& Block = {});

}  // namespace quarvel
