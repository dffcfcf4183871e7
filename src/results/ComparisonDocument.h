// Bench results compared (kind "comparison"): per entry each file's figure
// with its interval and, for a later file, the ratio to the first file's
// with its interval and verdict; last a row of the geometric means of the
// ratios. The context describes each file and the notes and, with a limit,
// what failed the gate. Each cell carries the texts the table shows, so the
// JSON, text and CSV forms are one set of values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "results/FieldTable.h"
#include "results/FrameKeys.h"
#include "results/MachineContext.h"

namespace quarvel::results {

struct TComparedCellTexts {
  std::string figure, ratio, ratioInterval, verdict;
};

// An entry in one file; the ratio and its interval only for a later file
// whose figure can be compared with the first's.
struct TComparedCellFields {
  double figure = 0;  // nanoseconds per call or the score
  std::optional<double> intervalLow, intervalHigh;
  std::optional<double> ratio, ratioLow, ratioHigh;
  std::optional<std::string> verdict;  // "slower", "faster" or "same"; empty without an interval
  TComparedCellTexts text;
};

struct TMeanCellTexts {
  std::string figure, ratio, ratioInterval;
};

// The geometric mean of one file's ratios.
struct TMeanCellFields {
  std::size_t entries = 0;  // the ratios that went into it
  std::optional<double> ratio, ratioLow, ratioHigh;
  TMeanCellTexts text;
};

struct TRowTexts {
  std::string name;  // cut where it is too long for the table
};

struct TComparedRowFields {
  std::string name;
  TRowTexts text;
  bool summary = false;
  std::vector<std::optional<TComparedCellFields>> files;  // one a file; empty: missing or failed there
};

// The last row: "summary" true.
struct TMeanRowFields {
  std::string name;
  TRowTexts text;
  bool summary = true;
  std::vector<TMeanCellFields> files;
};

struct TComparedFileFields {
  std::string file, version, cpu;
  std::string figure;      // "median_ns_per_call" or "total_score"
  std::string comparedOn;  // what its ratios come from: "ratio_to_baseline", or its figure
  std::optional<std::string> reference;  // what its paired figures are relative to
  std::size_t entries = 0;
};

struct TComparisonContext {
  std::vector<TComparedFileFields> comparedFiles;
  std::vector<std::string> notes;
};

struct TRegressionFields {
  std::string name, file;
  double ratio = 0, ratioLow = 0, ratioHigh = 0;
};

// An entry failed or missing in a later file, or a later file without
// entries (name empty).
struct TUnmeasuredFields {
  std::optional<std::string> name;
  std::string file, why;
};

// Present when compare was given a limit.
struct TGateContext {
  double failAbove = 0;
  std::vector<TRegressionFields> regressions;
  std::vector<TUnmeasuredFields> unmeasured;
};

struct TComparisonDocument {
  TMachineContext machine;
  TComparisonContext comparison;
  std::optional<TGateContext> gate;
  std::vector<TComparedRowFields> rows;
  std::optional<TMeanRowFields> mean;
};

template <>
struct TFieldsOf<TComparedCellTexts> {
  using T = TComparedCellTexts;
  static constexpr auto fields = std::tuple{Field("figure", &T::figure), Field("ratio", &T::ratio),
                                            Field("ratio_interval", &T::ratioInterval), Field("verdict", &T::verdict)};
};

template <>
struct TFieldsOf<TComparedCellFields> {
  using T = TComparedCellFields;
  static constexpr auto fields = std::tuple{
      Required("figure", &T::figure),   Field("interval_low", &T::intervalLow), Field("interval_high", &T::intervalHigh),
      Field("ratio", &T::ratio),        Field("ratio_low", &T::ratioLow),       Field("ratio_high", &T::ratioHigh),
      Field("verdict", &T::verdict),    Field("text", &T::text),
  };
};

template <>
struct TFieldsOf<TMeanCellTexts> {
  using T = TMeanCellTexts;
  static constexpr auto fields =
      std::tuple{Field("figure", &T::figure), Field("ratio", &T::ratio), Field("ratio_interval", &T::ratioInterval)};
};

template <>
struct TFieldsOf<TMeanCellFields> {
  using T = TMeanCellFields;
  static constexpr auto fields =
      std::tuple{Field("entries", &T::entries), Field("ratio", &T::ratio), Field("ratio_low", &T::ratioLow),
                 Field("ratio_high", &T::ratioHigh), Field("text", &T::text)};
};

template <>
struct TFieldsOf<TRowTexts> {
  using T = TRowTexts;
  static constexpr auto fields = std::tuple{Field("name", &T::name)};
};

template <>
struct TFieldsOf<TComparedRowFields> {
  using T = TComparedRowFields;
  static constexpr auto fields = std::tuple{Required("name", &T::name), Field("text", &T::text),
                                            Field("summary", &T::summary), Field("files", &T::files)};
};

template <>
struct TFieldsOf<TMeanRowFields> {
  using T = TMeanRowFields;
  static constexpr auto fields = std::tuple{Required("name", &T::name), Field("text", &T::text),
                                            Field("summary", &T::summary), Field("files", &T::files)};
};

template <>
struct TFieldsOf<TComparedFileFields> {
  using T = TComparedFileFields;
  static constexpr auto fields = std::tuple{
      Required("file", &T::file),      Field("version", &T::version),     Field("cpu", &T::cpu),
      Field("figure", &T::figure),     Field("compared_on", &T::comparedOn), Field("reference", &T::reference),
      Field("entries", &T::entries),
  };
};

template <>
struct TFieldsOf<TComparisonContext> {
  using T = TComparisonContext;
  static constexpr auto fields = std::tuple{Field("compared_files", &T::comparedFiles), Field("notes", &T::notes)};
};

template <>
struct TFieldsOf<TRegressionFields> {
  using T = TRegressionFields;
  static constexpr auto fields = std::tuple{Required("name", &T::name), Field("file", &T::file),
                                            Field("ratio", &T::ratio), Field("ratio_low", &T::ratioLow),
                                            Field("ratio_high", &T::ratioHigh)};
};

template <>
struct TFieldsOf<TUnmeasuredFields> {
  using T = TUnmeasuredFields;
  static constexpr auto fields = std::tuple{Field("name", &T::name), Field("file", &T::file), Field("why", &T::why)};
};

template <>
struct TFieldsOf<TGateContext> {
  using T = TGateContext;
  static constexpr auto fields = std::tuple{Required("fail_above", &T::failAbove),
                                            Field("regressions", &T::regressions), Field("unmeasured", &T::unmeasured)};
};

struct TDocument;

// The rows (the mean row last, when there is one) and the context. Raises
// TDocumentError naming the file, the entry and the field, and where a row
// has another number of files than the context describes.
TComparisonDocument ReadComparisonDocument(const TDocument& document);

}  // namespace quarvel::results
