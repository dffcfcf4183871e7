// quarvel-cli compare A.json B.json ...: benchmark results of several runs
// or machines side by side. Per entry each file's figure and its ratio to
// the first file with an interval, then a row of geometric means; notes say
// where files differ in program version, kind of figure or entries.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <iostream>
#include <memory>

#include "cli/CliContext.h"
#include "cli/CliErrors.h"
#include "cli/ExitCodes.h"
#include "cli/OptionValues.h"
#include "cli/OutputFormat.h"
#include "cli/ProgramText.h"
#include "platform/FileContents.h"
#include "platform/PrintableText.h"
#include "results/ComparedFile.h"
#include "stats/Regressions.h"
#include "stats/ResultComparison.h"

namespace quarvel::cli {
namespace {

using nlohmann::ordered_json;


// The file name that stands for standard input.
constexpr char STANDARD_INPUT[] = "-";

std::string ReadStandardInput() {
  std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) throw SystemError("Cannot read standard input");
  return bytes;
}

// The text table shows this many bytes of a name: every row is as wide as
// its widest cell.
constexpr std::size_t NAME_SHOWN = 60;

struct TCompareOptions {
  std::vector<std::string> files;
  TOutputOptions output;
  std::optional<double> failAbove;
};

const char* KindName(stats::TFigureKind kind) {
  return kind == stats::TFigureKind::TimePerCallNs ? "median_ns_per_call" : "total_score";
}

std::string FigureText(const stats::TComparedCell& cell) { return Fixed(cell.figure, cell.interval ? 3 : 0); }

std::string EntriesText(const stats::TSummaryCell& cell) {
  return std::to_string(cell.entries) + (cell.entries == 1 ? " entry" : " entries");
}

std::string RatioText(const std::optional<double>& ratio) { return ratio ? Fixed(*ratio, 3) : "-"; }

std::string PercentText(double fraction) { return Fixed(fraction * 100, 1); }

// A later file's entry against the first file's, in words: "slower beyond
// doubt by 4.1% (2.2 - 6.0%)", "faster beyond doubt by ...", or "no
// difference beyond doubt (-1.0 - +2.0%)"; empty without an interval.
std::string VerdictText(const stats::TComparedCell& cell) {
  if (!cell.ratio || !cell.ratioInterval) return "";
  const stats::TInterval& interval = *cell.ratioInterval;
  if (interval.low > 1)
    return "slower beyond doubt by " + PercentText(*cell.ratio - 1) + "% (" + PercentText(interval.low - 1) + " - " +
           PercentText(interval.high - 1) + "%)";
  if (interval.high < 1)
    return "faster beyond doubt by " + PercentText(1 - *cell.ratio) + "% (" + PercentText(1 - interval.high) +
           " - " + PercentText(1 - interval.low) + "%)";
  const auto signedPercent = [](double fraction) { return (fraction >= 0 ? "+" : "") + PercentText(fraction); };
  return "no difference beyond doubt (" + signedPercent(interval.low - 1) + " - " + signedPercent(interval.high - 1) +
         "%)";
}

// The JSON name of a verdict: "slower", "faster", "same", or null.
ordered_json VerdictJson(const stats::TComparedCell& cell) {
  if (!cell.ratio || !cell.ratioInterval) return nullptr;
  if (cell.ratioInterval->low > 1) return "slower";
  if (cell.ratioInterval->high < 1) return "faster";
  return "same";
}

const char* ComparedFigureName(stats::TComparedFigure figure) {
  switch (figure) {
    case stats::TComparedFigure::Paired: return "ratio_to_baseline";
    case stats::TComparedFigure::TimePerCall: return "median_ns_per_call";
    case stats::TComparedFigure::Score: return "total_score";
  }
  return "";
}

// What a later file's ratios come from, for the summary.
std::string ComparedFigureText(const stats::TComparison& comparison, std::size_t f) {
  const std::string& label = comparison.files[f].label;
  switch (comparison.figures[f]) {
    case stats::TComparedFigure::Paired:
      return label + " compared on the paired figure (each entry relative to " + comparison.files[f].reference +
             " in the same rounds), with an interval from both files' rounds";
    case stats::TComparedFigure::TimePerCall:
      return label + " compared on nanoseconds per call";
    case stats::TComparedFigure::Score:
      return label + " compared on the single-run score (no interval)";
  }
  return "";
}

std::string RatioIntervalText(const std::optional<stats::TInterval>& interval) {
  return interval ? Fixed(interval->low, 3) + " - " + Fixed(interval->high, 3) : "";
}

ordered_json OptionalJson(const std::optional<double>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json ComparedCellJson(const std::optional<stats::TComparedCell>& cell) {
  if (!cell) return nullptr;
  ordered_json json;
  json["figure"] = cell->figure;
  json["interval_low"] = cell->interval ? ordered_json(cell->interval->low) : ordered_json(nullptr);
  json["interval_high"] = cell->interval ? ordered_json(cell->interval->high) : ordered_json(nullptr);
  json["ratio"] = OptionalJson(cell->ratio);
  json["ratio_low"] = cell->ratioInterval ? ordered_json(cell->ratioInterval->low) : ordered_json(nullptr);
  json["ratio_high"] = cell->ratioInterval ? ordered_json(cell->ratioInterval->high) : ordered_json(nullptr);
  json["verdict"] = VerdictJson(*cell);
  json["text"] = {{"figure", FigureText(*cell)},
                  {"ratio", RatioText(cell->ratio)},
                  {"ratio_interval", RatioIntervalText(cell->ratioInterval)},
                  {"verdict", VerdictText(*cell)}};
  return json;
}

ordered_json MeanCellJson(const stats::TSummaryCell& cell) {
  ordered_json json;
  json["entries"] = cell.entries;
  json["ratio"] = OptionalJson(cell.ratio);
  json["ratio_low"] = cell.ratioInterval ? ordered_json(cell.ratioInterval->low) : ordered_json(nullptr);
  json["ratio_high"] = cell.ratioInterval ? ordered_json(cell.ratioInterval->high) : ordered_json(nullptr);
  json["text"] = {{"figure", EntriesText(cell)},
                  {"ratio", RatioText(cell.ratio)},
                  {"ratio_interval", RatioIntervalText(cell.ratioInterval)}};
  return json;
}

// A line of the table: an entry's row, or the geometric means (entry null).
struct TCompareLine {
  const stats::TComparedRow* entry;
  const stats::TComparison* comparison;
};

using TCompareColumn = TColumn<TCompareLine>;

// A column of file f: on an entry's line the cell's value (none where the
// entry is missing from the file), on the last line the mean's.
TCompareColumn FileColumn(std::string csvName, std::string heading, std::size_t f,
                          std::function<TCell(const stats::TComparedCell&)> ofCell,
                          std::function<TCell(const stats::TSummaryCell&)> ofMean, bool alignRight = false) {
  return {std::move(csvName), std::move(heading),
          [f, ofCell, ofMean](const TCompareLine& line) {
            if (!line.entry) return ofMean(line.comparison->summary[f]);
            const std::optional<stats::TComparedCell>& cell = line.entry->cells[f];
            return cell ? ofCell(*cell) : TCell();
          },
          alignRight};
}

TCell IntervalEnd(const std::optional<stats::TInterval>& interval, double stats::TInterval::*end) {
  return interval ? TCell((*interval).*end) : TCell();
}

std::vector<TCompareColumn> CompareColumns(const stats::TComparison& comparison) {
  using stats::TComparedCell;
  using stats::TInterval;
  using stats::TSummaryCell;
  const auto none = [](const TSummaryCell&) { return TCell(); };
  std::vector<TCompareColumn> columns;
  columns.push_back({"name", "", [](const TCompareLine& line) -> TCell {
                       return line.entry ? line.entry->name : "geometric mean";
                     }});
  columns.push_back({"", "name", [](const TCompareLine& line) -> TCell {
                       return line.entry ? platform::PrintableText(line.entry->name, NAME_SHOWN) : "geometric mean";
                     }});
  for (std::size_t f = 0; f < comparison.files.size(); ++f) {
    const std::string csv = "file" + std::to_string(f + 1) + "_";
    columns.push_back(FileColumn(
        "", comparison.files[f].label, f, [](const TComparedCell& c) -> TCell { return FigureText(c); },
        [](const TSummaryCell& m) -> TCell { return EntriesText(m); }, true));
    if (f > 0) {
      columns.push_back(FileColumn(
          "", "ratio", f, [](const TComparedCell& c) -> TCell { return RatioText(c.ratio); },
          [](const TSummaryCell& m) -> TCell { return RatioText(m.ratio); }, true));
      columns.push_back(FileColumn(
          "", "interval", f, [](const TComparedCell& c) -> TCell { return RatioIntervalText(c.ratioInterval); },
          [](const TSummaryCell& m) -> TCell { return RatioIntervalText(m.ratioInterval); }, true));
      columns.push_back(FileColumn(
          "", "verdict", f, [](const TComparedCell& c) -> TCell { return VerdictText(c); }, none));
    }
    columns.push_back(FileColumn(csv + "figure", "", f, [](const TComparedCell& c) -> TCell { return c.figure; }, none));
    columns.push_back(FileColumn(
        csv + "interval_low", "", f, [](const TComparedCell& c) { return IntervalEnd(c.interval, &TInterval::low); },
        none));
    columns.push_back(FileColumn(
        csv + "interval_high", "", f, [](const TComparedCell& c) { return IntervalEnd(c.interval, &TInterval::high); },
        none));
    if (f > 0) {
      columns.push_back(FileColumn(
          csv + "ratio", "", f, [](const TComparedCell& c) { return OptionalCell(c.ratio); },
          [](const TSummaryCell& m) { return OptionalCell(m.ratio); }));
      columns.push_back(FileColumn(
          csv + "ratio_low", "", f, [](const TComparedCell& c) { return IntervalEnd(c.ratioInterval, &TInterval::low); },
          [](const TSummaryCell& m) { return IntervalEnd(m.ratioInterval, &TInterval::low); }));
      columns.push_back(FileColumn(
          csv + "ratio_high", "", f,
          [](const TComparedCell& c) { return IntervalEnd(c.ratioInterval, &TInterval::high); },
          [](const TSummaryCell& m) { return IntervalEnd(m.ratioInterval, &TInterval::high); }));
      columns.push_back(FileColumn(
          csv + "verdict", "", f,
          [](const TComparedCell& c) { return c.ratioInterval ? TCell(VerdictJson(c).get<std::string>()) : TCell(); },
          none));
    }
  }
  return columns;
}

// Says line in the summary and on standard error.
void Tell(TResultTable& table, const std::string& line) {
  table.summary.push_back(line);
  std::cerr << PROGRAM_NAME << ": " << line << '\n';
}

// The --fail-above verdict: each regression, each entry that failed or is
// missing in a later file and each later file without entries, as a summary
// line, on standard error and in the context. True when there is one.
bool NoteRegressions(const stats::TComparison& comparison, double limit, TResultTable& table) {
  const std::vector<stats::TRegression> regressions = stats::RegressionsAbove(comparison, limit);
  ordered_json list = ordered_json::array();
  for (const stats::TRegression& regression : regressions) {
    const std::string& file = comparison.files[regression.file].label;
    stats::TComparedCell cell;
    cell.ratio = regression.ratio;
    cell.ratioInterval = regression.ratioInterval;
    Tell(table, "slower: " + regression.name + " in " + file + ", " + VerdictText(cell) + ", ratio " +
                    Fixed(regression.ratio, 3) + " above " + Fixed(limit, 3));
    list.push_back({{"name", regression.name},
                    {"file", file},
                    {"ratio", regression.ratio},
                    {"ratio_low", regression.ratioInterval.low},
                    {"ratio_high", regression.ratioInterval.high}});
  }
  // A later file that lost entries or timed none says nothing about them:
  // the gate fails rather than pass on what was not measured.
  ordered_json unmeasured = ordered_json::array();
  for (std::size_t f = 1; f < comparison.files.size(); ++f) {
    const std::string& file = comparison.files[f].label;
    if (comparison.files[f].entries.empty()) {
      Tell(table, "failed: " + file + " holds no entries");
      unmeasured.push_back({{"name", nullptr}, {"file", file}, {"why", "no entries"}});
    }
    for (const auto& [names, why] : {std::pair{&comparison.failed[f], "failed"}, std::pair{&comparison.missing[f], "missing"}})
      for (const std::string& name : *names) {
        Tell(table, "failed: " + name + " " + why + " in " + file);
        unmeasured.push_back({{"name", name}, {"file", file}, {"why", why}});
      }
  }
  if (const std::size_t unjudged = stats::RatiosWithoutInterval(comparison); unjudged > 0)
    Tell(table, "note: --fail-above judges no single-run score (" + std::to_string(unjudged) +
                    " ratios without an interval)");
  std::string verdict = regressions.empty() && unmeasured.empty()
                            ? "no entry is slower than " + Fixed(limit, 3) + " beyond doubt"
                            : std::to_string(regressions.size()) + " slower than " + Fixed(limit, 3) + " beyond doubt";
  if (!unmeasured.empty()) verdict += ", " + std::to_string(unmeasured.size()) + " failed, missing or empty";
  if (!regressions.empty() || !unmeasured.empty()) verdict += ": exit code 1";
  table.summary.push_back(verdict);
  table.context["fail_above"] = limit;
  table.context["regressions"] = std::move(list);
  table.context["unmeasured"] = unmeasured;
  return !regressions.empty() || !unmeasured.empty();
}

int RunCompare(const TCompareOptions& options) {
  if (options.files.size() < 2) throw UsageError("compare needs at least two result files");
  CheckOutputFile(options.output);
  if (std::count(options.files.begin(), options.files.end(), STANDARD_INPUT) > 1)
    throw UsageError("compare reads standard input ('-') once only");
  std::vector<stats::TResultFile> files;
  for (const std::string& name : options.files) {
    try {
      files.push_back(name == STANDARD_INPUT
                          ? results::ComparedFile("standard input", ReadStandardInput())
                          : results::ComparedFile(name, platform::ReadFileContents(name)));
    } catch (const std::exception& error) {
      throw SystemError(error.what());
    }
  }
  const stats::TComparison comparison = stats::CompareResults(std::move(files));

  TTableBuilder<TCompareLine> builder(results::TDocumentKind::Comparison, CompareColumns(comparison));
  for (const stats::TComparedRow& row : comparison.rows) {
    ordered_json json;
    json["name"] = row.name;
    json["text"] = {{"name", platform::PrintableText(row.name, NAME_SHOWN)}};
    json["summary"] = false;
    json["files"] = ordered_json::array();
    for (const auto& cell : row.cells) json["files"].push_back(ComparedCellJson(cell));
    builder.AddRow({&row, &comparison}, std::move(json));
  }
  ordered_json summary;
  summary["name"] = "geometric mean";
  summary["text"] = {{"name", "geometric mean"}};
  summary["summary"] = true;
  summary["files"] = ordered_json::array();
  for (const stats::TSummaryCell& cell : comparison.summary) summary["files"].push_back(MeanCellJson(cell));
  builder.AddRow({nullptr, &comparison}, std::move(summary));
  TResultTable& table = builder.Table();

  ordered_json described = ordered_json::array();
  for (const stats::TResultFile& file : comparison.files)
    described.push_back({{"file", file.label},
                         {"version", file.version},
                         {"cpu", file.machine},
                         {"figure", KindName(file.kind)},
                         {"compared_on", ComparedFigureName(comparison.figures[described.size()])},
                         {"reference", file.reference.empty() ? ordered_json(nullptr) : ordered_json(file.reference)},
                         {"entries", file.entries.size()}});
  table.context["compared_files"] = std::move(described);
  table.context["notes"] = comparison.notes;
  table.summary.push_back("figures: median nanoseconds per call (repeated runs) or the total score (single runs), "
                          "lower is faster; ratio: the figure over the first file's, below 1 is faster");
  for (std::size_t f = 1; f < comparison.files.size(); ++f) table.summary.push_back(ComparedFigureText(comparison, f));
  for (std::size_t f = 0; f < comparison.files.size(); ++f)
    table.summary.push_back(comparison.files[f].label + ": version " + comparison.files[f].version + ", " +
                            comparison.files[f].machine);
  for (const std::string& note : comparison.notes) {
    table.summary.push_back("note: " + note);
    std::cerr << PROGRAM_NAME << ": note: " << note << '\n';
  }
  const bool regressed = options.failAbove && NoteRegressions(comparison, *options.failAbove, table);
  DeliverResults(table, options.output);
  return regressed ? EXIT_VALIDATION_FAILED : EXIT_ALL_PASSED;
}

}  // namespace

void AddCompareCommand(CLI::App& app, TCliContext& context) {
  auto options = std::make_shared<TCompareOptions>();
  CLI::App* command = app.add_subcommand(
      "compare", "Benchmark results (JSON of 'quarvel-cli bench') of several runs or machines side by side: per "
                 "entry each file's figure and its ratio to the first file with a 95% interval, and the "
                 "geometric mean of the ratios. Files of other program versions or with entries missing on one "
                 "side give notes, not errors");
  command->add_option("files", options->files,
                      "Two or more result files; the first is the base of the ratios; '-' reads one from "
                      "standard input")
      ->required()
      ->type_name("FILE.json");
  AddValueOption(*command, "--fail-above", RatioValue(), options->failAbove,
                 "For continuous integration: exit code 1 when an entry's ratio to the first file lies above "
                 "RATIO (1.03: 3% slower) and its 95% interval lies wholly above 1, when an entry of the first "
                 "file failed or is missing in a later one, or when a later file holds no entries; single-run "
                 "scores, which have no interval, are not judged. Where both files hold the paired figure "
                 "(each entry relative to the reference of its own run) that is what is compared");
  AddOutputOptions(*command, options->output, {results::TDocumentKind::Comparison});
  command->callback([&context, options] { context.action = [options] { return RunCompare(*options); }; });
}

}  // namespace quarvel::cli
