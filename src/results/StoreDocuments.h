// What the store's listings write (kinds "ranking", "machines" and
// "history"): a class's ranking of entries, the machines with their runs,
// and one entry's results over time. The context names the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "results/FieldTable.h"

namespace quarvel::results {

// A ranking's members beside "format_version", "kind" and "context".
inline constexpr char CLASSES_KEY[] = "classes";

// Its keys differ from those of TRankingContext and THistoryContext, so the parts can share one
// context object without overwriting each other.
struct TStoreContext {
  std::string program, version;
  // Nothing here does the masking: the string must arrive with the password already masked.
  std::string store;  // its location, a password masked
};

struct TRankingContext {
  std::string by, figure;
  bool includeFailed = false;
};

// The machine is a number here, while a THistoryFields row has a string under the same key
// "machine" and its number under "machine_id".
struct THistoryContext {
  std::string entry;
  std::optional<int64_t> machine;  // empty: every machine
};

// Counts start at 0, but the rank and the ratios are optional, so that a missing figure cannot be
// mistaken for a measured 0.
struct TRankedEntryFields {
  std::string name;
  std::optional<int> rank;  // empty: not ranked
  int machines = 0;
  std::optional<double> geometricMeanRatio, ratioLow, ratioHigh;
  int runs = 0, noisyRuns = 0;
  bool failedValidation = false;
  int failedValidationMachines = 0, failedBenchmarkMachines = 0;
};

// Ranked and failed entries share one row type, so a change to TRankedEntryFields reaches both
// lists.
struct TClassRankingFields {
  std::string className;
  std::size_t machines = 0;
  std::optional<std::string> leader;  // empty: nothing ranked
  std::vector<TRankedEntryFields> entries, failed;
};

// Only the label is optional; the other strings stay empty and the counts 0 when nothing fills
// them.
struct TMachineFields {
  int64_t id = 0;
  std::optional<std::string> label;
  std::string processorClass, target, cpu;
  int validationRuns = 0, benchmarkRuns = 0, sweeps = 0;
  std::string firstRun, lastRun;
};

// One result of the entry. An empty optional means the result has no such value: an empty score1
// is not a score of 0.
struct THistoryFields {
  std::string runTime, machine;
  int64_t machineId = 0;
  std::string processorClass, version, kind, alignmentDigit;
  std::optional<std::string> verdict;
  std::optional<double> score1, score2, figure;
  std::optional<std::string> figureKind;
  std::optional<double> intervalLow, intervalHigh;
  std::optional<int64_t> rounds;
  bool noisy = false, failed = false;
};

// The table ties each JSON key to its member. A member added to the struct has no key until it
// gets a line here as well.
template <>
struct TFieldsOf<TStoreContext> {
  using T = TStoreContext;
  static constexpr auto fields =
      std::tuple{Field("program", &T::program), Field("version", &T::version), Field("store", &T::store)};
};

template <>
struct TFieldsOf<TRankingContext> {
  using T = TRankingContext;
  static constexpr auto fields =
      std::tuple{Field("by", &T::by), Field("figure", &T::figure), Field("include_failed", &T::includeFailed)};
};

template <>
struct TFieldsOf<THistoryContext> {
  using T = THistoryContext;
  static constexpr auto fields = std::tuple{Field("entry", &T::entry), Field("machine", &T::machine)};
};

template <>
struct TFieldsOf<TRankedEntryFields> {
  using T = TRankedEntryFields;
  // The quoted keys are what files hold: a C++ member can be renamed freely, but renaming a key
  // changes the document's shape, and an incompatible change calls for a new
  // RESULT_FORMAT_VERSION. Only the name is marked Required.
  static constexpr auto fields = std::tuple{
      Required("name", &T::name),
      Field("rank", &T::rank),
      Field("machines", &T::machines),
      Field("geometric_mean_ratio", &T::geometricMeanRatio),
      Field("ratio_low", &T::ratioLow),
      Field("ratio_high", &T::ratioHigh),
      Field("runs", &T::runs),
      Field("noisy_runs", &T::noisyRuns),
      Field("failed_validation", &T::failedValidation),
      Field("failed_validation_machines", &T::failedValidationMachines),
      Field("failed_benchmark_machines", &T::failedBenchmarkMachines),
  };
};

template <>
struct TFieldsOf<TClassRankingFields> {
  using T = TClassRankingFields;
  // The key is "class", a C++ keyword, hence the member className. The elements of both lists have
  // their own table above, which must be declared before any code instantiates it.
  static constexpr auto fields = std::tuple{
      Required("class", &T::className), Field("machines", &T::machines), Field("leader", &T::leader),
      Field("entries", &T::entries),    Field("failed", &T::failed),
  };
};

template <>
struct TFieldsOf<TMachineFields> {
  using T = TMachineFields;
  // The id is the one Required member; a machine is still identified when it has no label.
  static constexpr auto fields = std::tuple{
      Required("id", &T::id),
      Field("label", &T::label),
      Field("processor_class", &T::processorClass),
      Field("target", &T::target),
      Field("cpu", &T::cpu),
      Field("validation_runs", &T::validationRuns),
      Field("benchmark_runs", &T::benchmarkRuns),
      Field("sweeps", &T::sweeps),
      Field("first_run", &T::firstRun),
      Field("last_run", &T::lastRun),
  };
};

template <>
struct TFieldsOf<THistoryFields> {
  using T = THistoryFields;
  // No member is marked Required here, unlike the tables of ranked entries, classes and machines,
  // so code that reads such rows cannot count on a particular key having been present.
  static constexpr auto fields = std::tuple{
      Field("run_time", &T::runTime),
      Field("machine", &T::machine),
      Field("machine_id", &T::machineId),
      Field("processor_class", &T::processorClass),
      Field("version", &T::version),
      Field("kind", &T::kind),
      Field("alignment_digit", &T::alignmentDigit),
      Field("verdict", &T::verdict),
      Field("score1", &T::score1),
      Field("score2", &T::score2),
      Field("figure", &T::figure),
      Field("figure_kind", &T::figureKind),
      Field("interval_low", &T::intervalLow),
      Field("interval_high", &T::intervalHigh),
      Field("rounds", &T::rounds),
      Field("noisy", &T::noisy),
      Field("failed", &T::failed),
  };
};

}  // namespace quarvel::results
