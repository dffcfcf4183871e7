// Benchmark results of several runs or machines side by side: per entry the
// figure of each file and its ratio to the first file, with an interval, and
// a summary row of geometric means. Differences that make a ratio doubtful
// (another program version, another kind of figure, entries present on one
// side only, failed entries) become notes, never errors.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "stats/FigureKind.h"
#include "stats/SampleStatistics.h"

namespace quarvel::stats {

// The paired figure of a repeated run: the entry's ratio to the run's
// reference timed in the same rounds, with its interval, and where the file
// holds them the ratio of each round.
struct TPairedFigure {
  double median = 0;
  TInterval interval;
  std::vector<double> rounds;
  std::vector<std::size_t> blocks;  // the rounds of each block (each a fresh process), where the file says
};

struct TResultEntry {
  std::string name;
  bool failed = false;              // the benchmark faulted: no figure
  std::optional<std::string> skipped;  // no figure, and why (a candidate that declined to run)
  double figure = 0;                // lower is faster
  std::optional<TInterval> interval;
  std::optional<TPairedFigure> paired;
  // A loaded candidate: the content hash of its library and its symbol.
  // Entries are paired by these when set, by name otherwise, so that
  // different code under one name is never compared.
  std::string librarySha256;
  std::string symbol;
};

struct TResultFile {
  std::string label;                // the file name as given
  std::string version;              // the program version that wrote it
  std::string machine;              // the processor text of its context
  std::string clock;                // what repeated runs timed with ("thread", "wall"); empty if not named
  std::string reference;            // what the paired figures are relative to; empty if not named
  std::vector<std::string> referenceEntries;  // the entries a reference of many is made of, sorted
  TFigureKind kind = TFigureKind::TimePerCallNs;
  std::vector<TResultEntry> entries;
};

// Which figure a later file's ratios to the first file come from.
enum class TComparedFigure {
  Paired,        // the paired figures of both files, with an interval from both files' rounds
  TimePerCall,   // nanoseconds per call: the files do not both hold paired figures of one reference
  Score,         // single-run scores, without an interval
};

struct TComparedCell {
  double figure = 0;                // the file's own figure: nanoseconds per call or the score
  std::optional<TInterval> interval;
  std::optional<double> ratio;      // the compared figure over the first file's
  std::optional<TInterval> ratioInterval;
};

struct TComparedRow {
  std::string name;                 // the entry's name, with its code's hash where another row shares the name
  std::vector<std::optional<TComparedCell>> cells;  // one per file; empty when missing or failed
};

struct TSummaryCell {
  std::size_t entries = 0;          // ratios that went into the mean
  std::optional<double> ratio;      // geometric mean of the ratios
  std::optional<TInterval> ratioInterval;  // geometric means of the interval ends
};

struct TComparison {
  std::vector<TResultFile> files;   // as given, entries included
  std::vector<TComparedFigure> figures;  // per file, what its ratios come from (the first file's: its own)
  std::vector<TComparedRow> rows;   // the first file's order, then entries it lacks
  std::vector<TSummaryCell> summary;
  // Per file, the entries with a figure in the first file that the file
  // lacks, and those that failed there.
  std::vector<std::vector<std::string>> missing, failed;
  std::vector<std::string> notes;
};

// The ratio of two independent runs' figures, later over earlier, from
// their rounds: the ratio of the medians, with the distribution-free
// interval of the shift between the two samples of log ratios (all m * n
// differences, cut at the order statistics of the Mann-Whitney count).
// Raises std::invalid_argument for an empty list or a ratio that is not
// positive.
TComparedCell RatioOfRuns(std::span<const double> later, std::span<const double> earlier, double confidence = 0.95);

// The same ratio from runs whose rounds came in blocks, each block in a
// fresh process: the interval from the spread of each run's block medians
// (in logarithms; Welch's t for the difference of the two runs), which
// holds what changes from one process to the next, as the rounds alone do
// not. Each run needs two blocks (stats/BlockInterval.h); raises
// std::invalid_argument as BlockMedians does.
TComparedCell RatioOfBlockedRuns(std::span<const double> later, std::span<const std::size_t> laterBlocks,
                                 std::span<const double> earlier, std::span<const std::size_t> earlierBlocks,
                                 double confidence = 0.95);

TComparison CompareResults(std::vector<TResultFile> files);

}  // namespace quarvel::stats
