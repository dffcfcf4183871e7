// What a result file holds once read: one run per block of a cumulative file,
// or one run per JSON result, with the facts of the machine that made it and
// one result per report line or JSON entry. Text is UTF-8.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarvel::store {

enum class TRunKind { Validation, Benchmark };

// What a benchmark result's figure measures: the window's total score
// (single runs, the cumulative files) or the median nanoseconds per call of
// a repeated run.
enum class TFigureKind { Score, TimePerCallNs };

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
  bool failed = false;  // a failed validation, or a benchmark that faulted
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
  std::vector<TImportedResult> results;
};

// A file that cannot be imported: the message names the file and, where it
// applies, the line.
class TImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quarvel::store
