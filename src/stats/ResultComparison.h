// Benchmark results of several runs or machines side by side: per entry the
// figure of each file and its ratio to the first file, with an interval, and
// a summary row of geometric means. Differences that make a ratio doubtful
// (another program version, another kind of figure, entries present on one
// side only, failed entries) become notes, never errors.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "stats/FigureKind.h"
#include "stats/SampleStatistics.h"

namespace quarvel::stats {

struct TResultEntry {
  std::string name;
  bool failed = false;              // the benchmark faulted: no figure
  std::optional<std::string> skipped;  // no figure, and why (a candidate that declined to run)
  double figure = 0;                // lower is faster
  std::optional<TInterval> interval;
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
  TFigureKind kind = TFigureKind::TimePerCallNs;
  std::vector<TResultEntry> entries;
};

struct TComparedCell {
  double figure = 0;
  std::optional<TInterval> interval;
  std::optional<double> ratio;      // figure / the first file's figure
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
  std::vector<TComparedRow> rows;   // the first file's order, then entries it lacks
  std::vector<TSummaryCell> summary;
  std::vector<std::string> notes;
};

TComparison CompareResults(std::vector<TResultFile> files);

// Builds a result file from the JSON that the terminal program's bench
// command writes. Raises std::runtime_error naming label when the JSON does
// not hold such results.
TResultFile ResultFileFromJson(const std::string& label, const std::string& jsonText);

}  // namespace quarvel::stats
