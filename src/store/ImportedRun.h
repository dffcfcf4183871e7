// What a result file holds once read: one run per block of a cumulative file,
// or one run per JSON result, with the facts of the machine that made it and
// one result per report line or JSON entry (a size sweep: per contestant its
// figures at every size, pattern kind and state). Text is UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "stats/FigureKind.h"

namespace quarvel::store {

enum class TRunKind { Validation, Benchmark, Sweep };

using stats::TFigureKind;

const char* RunKindName(TRunKind kind);
const char* FigureKindName(TFigureKind kind);

struct TImportedResult {
  std::string entry;           // candidate name
  std::string alignmentDigit;  // one hexadecimal digit, or empty
  // A validation line's "Passed" or "Failed"; empty for a benchmark result.
  std::string verdict;
  // A benchmark result's figures; nothing for a validation line or a failed
  // benchmark.
  std::optional<double> score1;
  std::optional<double> score2;
  std::optional<double> figure;  // the total score, or the median ns per call
  std::optional<TFigureKind> figureKind;
  // A repeated run's interval around the median figure, and its rounds.
  std::optional<double> figureLow;
  std::optional<double> figureHigh;
  std::optional<std::int64_t> rounds;
  bool failed = false;  // a failed validation, or a benchmark that faulted
};

// A median with the interval around it.
struct TMedianInterval {
  double median = 0;
  double low = 0;
  double high = 0;
};

// One cell of a size sweep for one contestant.
struct TSweepCell {
  std::int64_t sizeBytes = 0;
  std::string kind;   // "first_absent", "from_text" or "at_end"
  std::string state;  // "warm", "cold" or "untrained"
  TMedianInterval gigabytesPerSecond;
  TMedianInterval nsPerCall;
  std::optional<TMedianInterval> shareOfReadBandwidth;  // nothing for the read loop itself
};

// A contestant of a size sweep: the read loop, an entry, a library search or
// a loaded candidate, with the cells it was timed in.
struct TSweepContestantFigures {
  std::string name;
  std::string role;     // "read_bandwidth", "entry", "peer" or "candidate"
  std::string failure;  // why it was dropped; empty when it was not
  std::vector<TSweepCell> cells;
};

struct TSweepFigures {
  std::int64_t repetitions = 0;
  std::optional<std::int64_t> coldBytes;
  std::optional<std::int64_t> lastLevelCacheBytes;
  std::string readLoopLoads;  // "AVX2" or "SSE2"; empty when not stated
  std::vector<TSweepContestantFigures> contestants;
};

struct TImportedRun {
  TRunKind kind = TRunKind::Benchmark;
  std::string sourceFile;  // the file's name as given
  int blockNumber = 1;     // 1-based block of a cumulative file; 1 for JSON
  int firstLine = 1;       // where the block starts in its file
  std::string contentHash; // identity of the block's contents
  std::string program;
  std::string version;
  std::string compilerSettings;
  std::string os;
  std::string cpu;  // with the clock measured at run time
  std::string cpuExtensions;
  std::string processorClass;
  std::string targetClass;
  std::string dateText;  // as written in the file
  std::optional<std::string> runTime;  // ISO 8601 when the date could be read
  // How sure a repeated run's figures are: the fraction two runs of the
  // same code differed by, the share of looks that found the core shared,
  // and what the run warned of (each warning's message).
  std::optional<double> noiseFloor;
  std::optional<double> coreShared;
  std::vector<std::string> noiseWarnings;
  std::vector<TImportedResult> results;  // none for a sweep
  TSweepFigures sweep;                    // a sweep's figures only
};

// A file that cannot be imported: the message names the file and, where it
// applies, the line.
class TImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quarvel::store
