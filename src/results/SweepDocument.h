// A size sweep (kind "sweep", bench --sweep): per contestant its cells, each
// a size, a pattern kind and a state with the rate and the time per call,
// and the sweep's settings in the context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "results/FieldTable.h"
#include "results/FrameKeys.h"
#include "results/MachineContext.h"

namespace quarvel::results {

struct TSweepSummary {
  double median = 0, intervalLow = 0, intervalHigh = 0, intervalCoverage = 0, minimum = 0, maximum = 0;
};

struct TSweepShare {
  double median = 0, intervalLow = 0, intervalHigh = 0, intervalCoverage = 0;
  std::size_t rounds = 0;
};

struct TSweepCell {
  int64_t sizeBytes = 0;
  std::string kind;   // "first_absent", "from_text" or "at_end"
  std::string state;  // "warm", "cold" or "untrained"
  TSweepSummary gigabytesPerSecond, nsPerCall;
  std::optional<TSweepShare> shareOfReadBandwidth;  // none for the read loop itself
  double bytesPerCall = 0;
  std::size_t footprintBytes = 0;
  TLeftOut<std::string> ceilingLoop;  // the read loop that set the read bandwidth's figure of the cell
};

struct TSweepEntry {
  std::string name;
  std::string role;  // "read_bandwidth", "entry", "peer" or "candidate"
  std::optional<std::size_t> index;
  bool failed = false;
  std::optional<std::string> failure;
  std::vector<TSweepCell> rows;
  TLeftOut<std::string> library = {};  // a loaded candidate's library file name
};

// The context member "sweep".
struct TSweepSettings {
  std::vector<std::size_t> sizesBytes, patternLengths;
  unsigned repetitions = 0;
  uint64_t seed = 0;
  double batchSeconds = 0;
  std::optional<std::size_t> coldBytes, lastLevelCacheBytes;
  std::string readLoopLoads;  // "AVX2" or "SSE2"
  std::vector<std::string> readLoops;  // the read loops the read bandwidth is the fastest of
};

struct TSweepContext {
  std::optional<TSweepSettings> sweep;
};

struct TSweepDocument {
  TMachineContext machine;
  std::optional<TSweepSettings> settings;
  std::vector<TSweepEntry> entries;
};

template <>
struct TFieldsOf<TSweepSummary> {
  using T = TSweepSummary;
  static constexpr auto fields = std::tuple{
      Required("median", &T::median),         Required("interval_low", &T::intervalLow),
      Required("interval_high", &T::intervalHigh), Field("interval_coverage", &T::intervalCoverage),
      Field("minimum", &T::minimum),          Field("maximum", &T::maximum),
  };
};

template <>
struct TFieldsOf<TSweepShare> {
  using T = TSweepShare;
  static constexpr auto fields = std::tuple{
      Required("median", &T::median),           Required("interval_low", &T::intervalLow),
      Required("interval_high", &T::intervalHigh), Field("interval_coverage", &T::intervalCoverage),
      Field("rounds", &T::rounds),
  };
};

template <>
struct TFieldsOf<TSweepCell> {
  using T = TSweepCell;
  static constexpr auto fields = std::tuple{
      Required("size_bytes", &T::sizeBytes),
      Required("kind", &T::kind),
      Required("state", &T::state),
      Required("gigabytes_per_second", &T::gigabytesPerSecond),
      Required("ns_per_call", &T::nsPerCall),
      Field("share_of_read_bandwidth", &T::shareOfReadBandwidth),
      Field("bytes_per_call", &T::bytesPerCall),
      Field("footprint_bytes", &T::footprintBytes),
      Field("ceiling_loop", &T::ceilingLoop),
  };
};

template <>
struct TFieldsOf<TSweepEntry> {
  using T = TSweepEntry;
  static constexpr auto fields = std::tuple{
      Required("name", &T::name),     Field("role", &T::role),       Field("index", &T::index),
      Field("failed", &T::failed),    Field("failure", &T::failure),    Required("rows", &T::rows),
      Field("library", &T::library),
  };
};

template <>
struct TFieldsOf<TSweepSettings> {
  using T = TSweepSettings;
  static constexpr auto fields = std::tuple{
      Field("sizes_bytes", &T::sizesBytes),
      Field("pattern_lengths", &T::patternLengths),
      Field("repetitions", &T::repetitions),
      Field("seed", &T::seed),
      Field("batch_seconds", &T::batchSeconds),
      Field("cold_bytes", &T::coldBytes),
      Field("last_level_cache_bytes", &T::lastLevelCacheBytes),
      Field("read_loop_loads", &T::readLoopLoads),
      Field("read_loops", &T::readLoops),
  };
};

template <>
struct TFieldsOf<TSweepContext> {
  using T = TSweepContext;
  static constexpr auto fields = std::tuple{Field("sweep", &T::sweep)};
};

// Reads a document of kind "sweep" that ReadDocument accepted.
struct TDocument;
TSweepDocument ReadSweepDocument(const TDocument& document);

}  // namespace quarvel::results
