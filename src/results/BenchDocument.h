// Bench results (kind "benchmark"): a single run's scores, or a repeated
// run's figures of every round with the ratios to the baseline and the
// ranks. Both carry the processor the run kept to and the noise warnings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "results/FieldTable.h"
#include "results/FrameKeys.h"
#include "results/MachineContext.h"

namespace quarvel::results {

// What ties a row to a loaded candidate's code; all null for a built-in entry.
struct TCodeFields {
  std::optional<std::string> library, librarySha256, symbol;
};

struct TNoiseWarning {
  std::string kind, message;
  double size = 0;
};

// The context members of every bench run.
struct TBenchContext {
  std::optional<uint32_t> benchmarkProcessor;  // empty: the system refused the pin
  std::vector<TNoiseWarning> noiseWarnings;
};

// ---- a single run ----

struct TSingleBenchEntry {
  std::optional<std::size_t> index;
  std::string name;
  std::string alignmentDigit;  // one hexadecimal digit
  std::optional<double> score1, score2, total;  // empty: failed or not scored
  bool failed = false;
  std::optional<std::string> note;        // why it failed, or "skipped: ..."
  std::optional<std::string> reportLine;  // empty: skipped or answered wrongly
  TCodeFields code;
};

// ---- a repeated run ----

struct TRatioFigures {
  double median = 0, intervalLow = 0, intervalHigh = 0, intervalCoverage = 0;
  TLeftOut<bool> precisionReached;  // with a precision target only
};

struct TTimeFigures {
  double median = 0, minimum = 0, maximum = 0, medianAbsoluteDeviation = 0;
  double intervalLow = 0, intervalHigh = 0, intervalCoverage = 0;
};

struct TRoundFigures {
  std::vector<double> entryNs, baselineBeforeNs, baselineAfterNs;
  TLeftOut<std::vector<double>> referenceNs;  // the reference of all entries, by round; not with one baseline
  std::vector<double> ratio;
  TLeftOut<std::vector<std::size_t>> blocks;  // the rounds of each block, in order; absent without blocks
};

// An entry that ran at two speeds within a run.
struct TTwoSpeedsFigures {
  double fastNs = 0, slowNs = 0;
  std::size_t slowRounds = 0, rounds = 0;
};

struct TNamedTwoSpeeds {
  std::string name;
  TTwoSpeedsFigures speeds;
};

// The rounded figures of the text form.
struct TRoundedFigures {
  std::string rank, ratio, ratioInterval, median, interval, mad, minimum, maximum, sub1, sub2;
};

struct TRepeatedBenchEntry {
  std::optional<std::size_t> rank, rankLast;  // empty: failed or skipped
  std::optional<std::size_t> index;
  std::string name;
  std::string alignmentDigit;  // one hexadecimal digit
  bool failed = false;
  TLeftOut<std::string> failure;
  TLeftOut<std::string> note;
  // A ranked entry's figures.
  TLeftOut<std::size_t> repetitions;
  TLeftOut<TRatioFigures> ratioToBaseline;  // to the run's reference, whatever it is
  std::optional<TTwoSpeedsFigures> twoSpeeds;
  TLeftOut<TTimeFigures> timePerCallNs, subBenchmark1Ns, subBenchmark2Ns, wallTimePerCallNs, threadTimePerCallNs;
  TLeftOut<std::vector<double>> samplesNs;
  TLeftOut<TRoundFigures> samples;
  TLeftOut<TRoundedFigures> text;
  TCodeFields code;
};

// What the machine did during a repeated run, as numbers (the warnings give
// them above their thresholds only).
struct TRunConditionFigures {
  std::optional<double> sharedCoreRounds;  // the share of rounds with a look that found the core shared
  std::optional<double> loadAverage;
  std::optional<std::size_t> busyProcessors;
  std::size_t otherProcessors = 0;
};

// How the intervals of a repeated run's paired figures were made.
struct TIntervalMethodFigures {
  // "blocks in fresh processes", "blocks in this process", or "rounds" (the
  // order statistics of one stretch of rounds)
  std::string kind;
  std::size_t blocks = 0;
  unsigned roundsPerBlock = 0;
};

// The context members of a repeated run, before those of every bench run.
struct TRepeatedContext {
  unsigned repetitions = 0;
  uint64_t seed = 0;
  std::string clock, baseline;
  std::string reference;                      // what ratio_to_baseline is relative to
  std::vector<std::string> referenceEntries;  // the entries a reference of many is made of
  std::vector<TNamedTwoSpeeds> twoSpeeds;     // the baseline first
  std::optional<double> noiseFloor;
  std::optional<TRatioFigures> baselineSelfRatio;
  std::size_t rankGroups = 0, pairedComparisons = 0;
  std::vector<std::pair<std::string, std::string>> notToldApartAcrossGroups;
  std::optional<double> precision, maxTimeS;
  std::optional<bool> precisionReached;
  double elapsedS = 0;
  std::optional<double> coreShared;
  TRunConditionFigures conditions;
  TLeftOut<TIntervalMethodFigures> interval;
};

// A bench document as read: the machine, and one kind of entries.
struct TBenchDocument {
  TMachineContext machine;
  TRepeatedContext repeated;  // a repeated run's context; defaults for a single run
  bool isRepeated = false;
  std::vector<TSingleBenchEntry> single;
  std::vector<TRepeatedBenchEntry> rounds;
};

template <>
struct TFieldsOf<TCodeFields> {
  using T = TCodeFields;
  static constexpr auto fields =
      std::tuple{Field("library", &T::library), Field("library_sha256", &T::librarySha256), Field("symbol", &T::symbol)};
};

template <>
struct TFieldsOf<TNoiseWarning> {
  using T = TNoiseWarning;
  static constexpr auto fields = std::tuple{Field("kind", &T::kind), Required("message", &T::message), Field("size", &T::size)};
};

template <>
struct TFieldsOf<TBenchContext> {
  using T = TBenchContext;
  static constexpr auto fields =
      std::tuple{Field("benchmark_processor", &T::benchmarkProcessor), Field("noise_warnings", &T::noiseWarnings)};
};

template <>
struct TFieldsOf<TSingleBenchEntry> {
  using T = TSingleBenchEntry;
  static constexpr auto fields = std::tuple{
      Field("index", &T::index),   Required("name", &T::name),     Field("alignment_digit", &T::alignmentDigit),
      Field("score1", &T::score1), Field("score2", &T::score2),    Field("total", &T::total),
      Field("failed", &T::failed), Field("note", &T::note),        Field("report_line", &T::reportLine),
      Flattened(&T::code),
  };
};

template <>
struct TFieldsOf<TRatioFigures> {
  using T = TRatioFigures;
  static constexpr auto fields = std::tuple{
      Required("median", &T::median),           Field("interval_low", &T::intervalLow),
      Field("interval_high", &T::intervalHigh), Field("interval_coverage", &T::intervalCoverage),
      Field("precision_reached", &T::precisionReached),
  };
};

template <>
struct TFieldsOf<TTimeFigures> {
  using T = TTimeFigures;
  static constexpr auto fields = std::tuple{
      Required("median", &T::median),
      Field("minimum", &T::minimum),
      Field("maximum", &T::maximum),
      Field("median_absolute_deviation", &T::medianAbsoluteDeviation),
      Field("interval_low", &T::intervalLow),
      Field("interval_high", &T::intervalHigh),
      Field("interval_coverage", &T::intervalCoverage),
  };
};

template <>
struct TFieldsOf<TRoundFigures> {
  using T = TRoundFigures;
  static constexpr auto fields = std::tuple{
      Field("entry_ns", &T::entryNs),
      Field("baseline_before_ns", &T::baselineBeforeNs),
      Field("baseline_after_ns", &T::baselineAfterNs),
      Field("reference_ns", &T::referenceNs),
      Field("ratio", &T::ratio),
      Field("blocks", &T::blocks),
  };
};

template <>
struct TFieldsOf<TTwoSpeedsFigures> {
  using T = TTwoSpeedsFigures;
  static constexpr auto fields = std::tuple{Field("fast_ns", &T::fastNs), Field("slow_ns", &T::slowNs),
                                            Field("slow_rounds", &T::slowRounds), Field("rounds", &T::rounds)};
};

template <>
struct TFieldsOf<TNamedTwoSpeeds> {
  using T = TNamedTwoSpeeds;
  static constexpr auto fields = std::tuple{Required("name", &T::name), Field("speeds", &T::speeds)};
};

template <>
struct TFieldsOf<TRunConditionFigures> {
  using T = TRunConditionFigures;
  static constexpr auto fields =
      std::tuple{Field("shared_core_rounds", &T::sharedCoreRounds), Field("load_average", &T::loadAverage),
                 Field("busy_processors", &T::busyProcessors), Field("other_processors", &T::otherProcessors)};
};

template <>
struct TFieldsOf<TIntervalMethodFigures> {
  using T = TIntervalMethodFigures;
  static constexpr auto fields = std::tuple{Required("kind", &T::kind), Field("blocks", &T::blocks),
                                            Field("rounds_per_block", &T::roundsPerBlock)};
};

template <>
struct TFieldsOf<TRoundedFigures> {
  using T = TRoundedFigures;
  static constexpr auto fields = std::tuple{
      Field("rank", &T::rank),         Field("ratio", &T::ratio),     Field("ratio_interval", &T::ratioInterval),
      Field("median", &T::median),     Field("interval", &T::interval), Field("mad", &T::mad),
      Field("minimum", &T::minimum),   Field("maximum", &T::maximum), Field("sub1", &T::sub1),
      Field("sub2", &T::sub2),
  };
};

template <>
struct TFieldsOf<TRepeatedBenchEntry> {
  using T = TRepeatedBenchEntry;
  static constexpr auto fields = std::tuple{
      Field("rank", &T::rank),
      Field("rank_last", &T::rankLast),
      Field("index", &T::index),
      Required("name", &T::name),
      Field("alignment_digit", &T::alignmentDigit),
      Field("failed", &T::failed),
      Field("failure", &T::failure),
      Field("note", &T::note),
      Field("repetitions", &T::repetitions),
      Field("ratio_to_baseline", &T::ratioToBaseline),
      Field("two_speeds", &T::twoSpeeds),
      Field("time_per_call_ns", &T::timePerCallNs),
      Field("sub_benchmark_1_ns", &T::subBenchmark1Ns),
      Field("sub_benchmark_2_ns", &T::subBenchmark2Ns),
      Field("wall_time_per_call_ns", &T::wallTimePerCallNs),
      Field("thread_time_per_call_ns", &T::threadTimePerCallNs),
      Field("samples_ns", &T::samplesNs),
      Field("samples", &T::samples),
      Field("text", &T::text),
      Flattened(&T::code),
  };
};

template <>
struct TFieldsOf<TRepeatedContext> {
  using T = TRepeatedContext;
  static constexpr auto fields = std::tuple{
      Field("repetitions", &T::repetitions),
      Field("seed", &T::seed),
      Field("clock", &T::clock),
      Field("baseline", &T::baseline),
      Field("reference", &T::reference),
      Field("reference_entries", &T::referenceEntries),
      Field("two_speeds", &T::twoSpeeds),
      Field("noise_floor", &T::noiseFloor),
      Field("baseline_self_ratio", &T::baselineSelfRatio),
      Field("rank_groups", &T::rankGroups),
      Field("paired_comparisons", &T::pairedComparisons),
      Field("not_told_apart_across_groups", &T::notToldApartAcrossGroups),
      Field("precision", &T::precision),
      Field("max_time_s", &T::maxTimeS),
      Field("precision_reached", &T::precisionReached),
      Field("elapsed_s", &T::elapsedS),
      Field("core_shared", &T::coreShared),
      Field("conditions", &T::conditions),
      Field("interval", &T::interval),
  };
};

// Reads a document of kind "benchmark" that ReadDocument accepted. An
// entry with "time_per_call_ns" makes it a repeated run; a document that
// mixes those with scores ("total", "score1") is refused.
struct TDocument;
TBenchDocument ReadBenchDocument(const TDocument& document);

}  // namespace quarvel::results
