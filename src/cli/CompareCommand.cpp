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
#include "results/ComparisonDocument.h"
#include "stats/Regressions.h"
#include "stats/ResultComparison.h"

namespace quarvel::cli {
namespace {

// The file name that stands for standard input.
constexpr char STANDARD_INPUT[] = "-";

// Takes the rest of standard input as raw bytes, whitespace and line ends included, so it can be
// read once per process. Empty input gives an empty string, which is left to ComparedFile to
// judge.
std::string ReadStandardInput() {
  std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) throw SystemError("Cannot read standard input");
  return bytes;
}

// The text table shows this many bytes of a name: every row is as wide as
// its widest cell.
constexpr std::size_t NAME_SHOWN = 60;

// What the command line fills in and RunCompare reads. An empty failAbove means that no gate was
// asked for: differences are then reported but do not change the exit code.
struct TCompareOptions {
  std::vector<std::string> files;
  TOutputOptions output;
  std::optional<double> failAbove;
};

// The name of a file's own kind of figure. It can differ from ComparedFigureName for the same
// file, which names what the ratios were formed from.
const char* KindName(stats::TFigureKind kind) {
  return kind == stats::TFigureKind::TimePerCallNs ? "median_ns_per_call" : "total_score";
}

std::string FigureText(const stats::TComparedCell& cell) { return Fixed(cell.figure, cell.interval ? 3 : 0); }

std::string EntriesText(const stats::TSummaryCell& cell) {
  return std::to_string(cell.entries) + (cell.entries == 1 ? " entry" : " entries");
}

// A missing ratio shows as a dash, unlike a missing interval or verdict, which leaves its text
// empty.
std::string RatioText(const std::optional<double>& ratio) { return ratio ? Fixed(*ratio, 3) : "-"; }

std::string PercentText(double fraction) { return Fixed(fraction * 100, 1); }

// A later file's entry against the first file's, in words: "slower beyond
// doubt by 4.1% (2.2 - 6.0%)", "faster beyond doubt by ...", or "no
// difference beyond doubt (-1.0 - +2.0%)"; empty without an interval.
std::string VerdictText(const stats::TComparedCell& cell) {
  if (!cell.ratio || !cell.ratioInterval) return "";
  const stats::TInterval& interval = *cell.ratioInterval;
  // The interval alone chooses the wording, and it must lie wholly on one side of 1; an end
  // exactly at 1 counts as no difference. VerdictName tests the same bounds, so a change here
  // belongs there too, or the words and the JSON and CSV verdict would disagree.
  if (interval.low > 1)
    return "slower beyond doubt by " + PercentText(*cell.ratio - 1) + "% (" + PercentText(interval.low - 1) + " - " +
           PercentText(interval.high - 1) + "%)";
  // The ends swap places, because the low end of the ratio is the largest gain: ratio 0.95 with
  // interval 0.93 to 0.97 reads as faster by 5.0% (3.0 - 7.0%).
  if (interval.high < 1)
    return "faster beyond doubt by " + PercentText(1 - *cell.ratio) + "% (" + PercentText(1 - interval.high) +
           " - " + PercentText(1 - interval.low) + "%)";
  // Only the plus sign is added here, as a negative number brings its own minus. Both ends carry a
  // sign because this interval can reach to either side of zero.
  const auto signedPercent = [](double fraction) { return (fraction >= 0 ? "+" : "") + PercentText(fraction); };
  return "no difference beyond doubt (" + signedPercent(interval.low - 1) + " - " + signedPercent(interval.high - 1) +
         "%)";
}

// The name of a verdict: "slower", "faster", "same", or none.
std::optional<std::string> VerdictName(const stats::TComparedCell& cell) {
  // No verdict is not the same as the verdict "same": without an interval nothing can be said, so
  // single-run scores get an empty value here.
  if (!cell.ratio || !cell.ratioInterval) return std::nullopt;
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
  // The label opens each sentence because every later file can be compared on a different figure,
  // and the summary has one such line per later file.
  const std::string& label = comparison.files[f].label;
  switch (comparison.figures[f]) {
    case stats::TComparedFigure::Paired:
      return label + " compared on the paired figure (each entry relative to " + comparison.files[f].reference +
             " in the same rounds), with an interval from both files' blocks of rounds (each block a fresh "
             "process) where both hold them, else from their rounds";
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

// The member pointer selects which end to take, so that one function serves both. A missing
// interval gives two missing ends rather than zeros, which could pass for measured values.
std::optional<double> IntervalEnd(const std::optional<stats::TInterval>& interval, double stats::TInterval::*end) {
  return interval ? std::optional((*interval).*end) : std::nullopt;
}

// Builds both forms of a cell at once: the numbers for JSON and CSV at full precision, and the
// rounded texts for the table. The initializers follow the order of the fields in
// TComparedCellFields, so a field added or moved there has to be matched here.
results::TComparedCellFields CellFields(const stats::TComparedCell& cell) {
  using stats::TInterval;
  return {cell.figure,
          IntervalEnd(cell.interval, &TInterval::low),
          IntervalEnd(cell.interval, &TInterval::high),
          cell.ratio,
          IntervalEnd(cell.ratioInterval, &TInterval::low),
          IntervalEnd(cell.ratioInterval, &TInterval::high),
          VerdictName(cell),
          {FigureText(cell), RatioText(cell.ratio), RatioIntervalText(cell.ratioInterval), VerdictText(cell)}};
}

// The mean has no figure of its own, since a mean over unlike entries would say little; the text
// that goes in the figure column is the count of entries, such as "12 entries".
results::TMeanCellFields MeanFields(const stats::TSummaryCell& cell) {
  using stats::TInterval;
  return {cell.entries,
          cell.ratio,
          IntervalEnd(cell.ratioInterval, &TInterval::low),
          IntervalEnd(cell.ratioInterval, &TInterval::high),
          {EntriesText(cell), RatioText(cell.ratio), RatioIntervalText(cell.ratioInterval)}};
}

constexpr char MEAN_NAME[] = "geometric mean";

// The rows of every form: an entry's, then the geometric means.
struct TCompareRows {
  std::vector<results::TComparedRowFields> entries;
  results::TMeanRowFields mean;
};

// Turns the comparison into fields once, so that the JSON rows and the table columns are fed from
// the same values. The order of entries is that of comparison.rows.
TCompareRows CompareRows(const stats::TComparison& comparison) {
  TCompareRows rows;
  for (const stats::TComparedRow& row : comparison.rows) {
    results::TComparedRowFields& fields = rows.entries.emplace_back();
    fields.name = row.name;
    // Only the text form is made printable and limited in length; the name kept above stays whole
    // for JSON and CSV.
    fields.text.name = platform::PrintableText(row.name, NAME_SHOWN);
    // An entry missing from a file still takes a place, as an empty optional. FileColumn looks
    // cells up by file index, and skipping one would shift the later files' values into the wrong
    // columns.
    for (const std::optional<stats::TComparedCell>& cell : row.cells)
      fields.files.push_back(cell ? std::optional(CellFields(*cell)) : std::nullopt);
  }
  rows.mean.name = rows.mean.text.name = MEAN_NAME;
  for (const stats::TSummaryCell& cell : comparison.summary) rows.mean.files.push_back(MeanFields(cell));
  return rows;
}

// A line of the table: an entry's row, or the geometric means (entry null).
struct TCompareLine {
  // Exactly one of the two pointers is set in a line. They point into a TCompareRows and own
  // nothing, so those rows must stay alive and in place for as long as a line is read.
  const results::TComparedRowFields* entry;
  const results::TMeanRowFields* mean;
};

using TCompareColumn = TColumn<TCompareLine>;

// A column of file f: on an entry's line the cell's value (none where the
// entry is missing from the file), on the last line the mean's.
TCompareColumn FileColumn(std::string csvName, std::string heading, std::size_t f,
                          std::function<TCell(const results::TComparedCellFields&)> ofCell,
                          std::function<TCell(const results::TMeanCellFields&)> ofMean, bool alignRight = false) {
  // The index and both functions are captured by value, because the column is used after this call
  // and after the loop that built it has moved on.
  return {std::move(csvName), std::move(heading),
          [f, ofCell, ofMean](const TCompareLine& line) {
            if (!line.entry) return ofMean(line.mean->files[f]);
            const std::optional<results::TComparedCellFields>& cell = line.entry->files[f];
            return cell ? ofCell(*cell) : TCell();
          },
          alignRight};
}

// Each column has either a CSV name or a heading, never both, so the readable table and the CSV
// get their own columns from one list. Two files give 17: two for the name, four for the first
// file and eleven for the second.
std::vector<TCompareColumn> CompareColumns(const stats::TComparison& comparison) {
  using TCellFields = results::TComparedCellFields;
  using TMean = results::TMeanCellFields;
  // For columns that have no meaning on the line of means, such as a verdict or a figure's
  // interval; the cell there stays empty.
  const auto none = [](const TMean&) { return TCell(); };
  std::vector<TCompareColumn> columns;
  columns.push_back({"name", "", [](const TCompareLine& line) -> TCell {
                       return line.entry ? line.entry->name : line.mean->name;
                     }});
  columns.push_back({"", "name", [](const TCompareLine& line) -> TCell {
                       return line.entry ? line.entry->text.name : line.mean->text.name;
                     }});
  for (std::size_t f = 0; f < comparison.files.size(); ++f) {
    // CSV columns are numbered by position from 1, not named after the file, so their names stay
    // the same whatever files are given: f = 1 gives file2_ratio.
    const std::string csv = "file" + std::to_string(f + 1) + "_";
    columns.push_back(FileColumn(
        "", comparison.files[f].label, f, [](const TCellFields& c) -> TCell { return c.text.figure; },
        [](const TMean& m) -> TCell { return m.text.figure; }, true));
    // The first file is the base of the ratios, so it gets no ratio, interval or verdict columns.
    // The same test guards the CSV columns below.
    if (f > 0) {
      columns.push_back(FileColumn(
          "", "ratio", f, [](const TCellFields& c) -> TCell { return c.text.ratio; },
          [](const TMean& m) -> TCell { return m.text.ratio; }, true));
      columns.push_back(FileColumn(
          "", "interval", f, [](const TCellFields& c) -> TCell { return c.text.ratioInterval; },
          [](const TMean& m) -> TCell { return m.text.ratioInterval; }, true));
      columns.push_back(FileColumn(
          "", "verdict", f, [](const TCellFields& c) -> TCell { return c.text.verdict; }, none));
    }
    columns.push_back(FileColumn(csv + "figure", "", f, [](const TCellFields& c) -> TCell { return c.figure; }, none));
    columns.push_back(FileColumn(
        csv + "interval_low", "", f, [](const TCellFields& c) { return OptionalCell(c.intervalLow); }, none));
    columns.push_back(FileColumn(
        csv + "interval_high", "", f, [](const TCellFields& c) { return OptionalCell(c.intervalHigh); }, none));
    if (f > 0) {
      columns.push_back(FileColumn(
          csv + "ratio", "", f, [](const TCellFields& c) { return OptionalCell(c.ratio); },
          [](const TMean& m) { return OptionalCell(m.ratio); }));
      columns.push_back(FileColumn(
          csv + "ratio_low", "", f, [](const TCellFields& c) { return OptionalCell(c.ratioLow); },
          [](const TMean& m) { return OptionalCell(m.ratioLow); }));
      columns.push_back(FileColumn(
          csv + "ratio_high", "", f, [](const TCellFields& c) { return OptionalCell(c.ratioHigh); },
          [](const TMean& m) { return OptionalCell(m.ratioHigh); }));
      columns.push_back(FileColumn(
          csv + "verdict", "", f, [](const TCellFields& c) { return OptionalCell(c.verdict); }, none));
    }
  }
  return columns;
}

// Says line in the summary and on standard error.
void Tell(TResultTable& table, const std::string& line) {
  // The line goes to both places, so it is seen even when the results are written to a file or
  // piped on.
  table.summary.push_back(line);
  std::cerr << PROGRAM_NAME << ": " << line << '\n';
}

// The --fail-above verdict: each regression, each entry that failed or is
// missing in a later file and each later file without entries, as a summary
// line, on standard error and in the context. True when there is one.
bool NoteRegressions(const stats::TComparison& comparison, double limit, TResultTable& table) {
  // A "slower" verdict alone is not a regression; the ratio must also lie above the limit. With a
  // limit of 1.03, a ratio of 1.02 with interval 1.01 to 1.03 reads as slower in the table but
  // does not fail the gate.
  const std::vector<stats::TRegression> regressions = stats::RegressionsAbove(comparison, limit);
  results::TGateContext gate{limit, {}, {}};
  for (const stats::TRegression& regression : regressions) {
    const std::string& file = comparison.files[regression.file].label;
    // A cell made up only to reuse the wording of VerdictText, which reads nothing but the ratio
    // and its interval.
    stats::TComparedCell cell;
    cell.ratio = regression.ratio;
    cell.ratioInterval = regression.ratioInterval;
    Tell(table, "slower: " + regression.name + " in " + file + ", " + VerdictText(cell) + ", ratio " +
                    Fixed(regression.ratio, 3) + " above " + Fixed(limit, 3));
    gate.regressions.push_back(
        {regression.name, file, regression.ratio, regression.ratioInterval.low, regression.ratioInterval.high});
  }
  // A later file that lost entries or timed none says nothing about them:
  // the gate fails rather than pass on what was not measured.
  for (std::size_t f = 1; f < comparison.files.size(); ++f) {
    const std::string& file = comparison.files[f].label;
    if (comparison.files[f].entries.empty()) {
      Tell(table, "failed: " + file + " holds no entries");
      // No entry name, since the whole file is at fault. Its missing entries, if listed, are still
      // reported one by one below.
      gate.unmeasured.push_back({std::nullopt, file, "no entries"});
    }
    // The pairs hold pointers, so the lists of names are not copied; the second member is both the
    // word in the message and the reason stored in the context.
    for (const auto& [names, why] : {std::pair{&comparison.failed[f], "failed"}, std::pair{&comparison.missing[f], "missing"}})
      for (const std::string& name : *names) {
        Tell(table, "failed: " + name + " " + why + " in " + file);
        gate.unmeasured.push_back({name, file, why});
      }
  }
  if (const std::size_t unjudged = stats::RatiosWithoutInterval(comparison); unjudged > 0)
    Tell(table, "note: --fail-above judges no single-run score (" + std::to_string(unjudged) +
                    " ratios without an interval)");
  // Either list fails the gate. The note on ratios without an interval adds to neither, so it does
  // not.
  const bool failed = !gate.regressions.empty() || !gate.unmeasured.empty();
  std::string verdict = !failed ? "no entry is slower than " + Fixed(limit, 3) + " beyond doubt"
                                : std::to_string(regressions.size()) + " slower than " + Fixed(limit, 3) +
                                      " beyond doubt";
  // With a limit of 1.03, two regressions and one missing entry the line reads "2 slower than
  // 1.030 beyond doubt, 1 failed, missing or empty: exit code 1".
  if (!gate.unmeasured.empty()) verdict += ", " + std::to_string(gate.unmeasured.size()) + " failed, missing or empty";
  if (failed) verdict += ": exit code 1";
  table.summary.push_back(verdict);
  results::AddToContext(table.context, gate);
  return failed;
}

int RunCompare(const TCompareOptions& options) {
  if (options.files.size() < 2) throw UsageError("compare needs at least two result files");
  // Comes before any input is read, so that a problem with the output file shows up before
  // standard input is used up.
  CheckOutputFile(options.output);
  if (std::count(options.files.begin(), options.files.end(), STANDARD_INPUT) > 1)
    throw UsageError("compare reads standard input ('-') once only");
  std::vector<stats::TResultFile> files;
  for (const std::string& name : options.files) {
    // Failures to read and failures to parse both end as a SystemError with the message unchanged,
    // so a malformed result file counts as a file error, not a usage error.
    try {
      files.push_back(name == STANDARD_INPUT
                          ? results::ComparedFile("standard input", ReadStandardInput())
                          : results::ComparedFile(name, platform::ReadFileContents(name)));
    } catch (const std::exception& error) {
      throw SystemError(error.what());
    }
  }
  // The files are moved into the comparison; from here on they are reached through
  // comparison.files, in the order given on the command line.
  const stats::TComparison comparison = stats::CompareResults(std::move(files));

  // Declared before the builder, whose lines point into it, and left unchanged afterwards: growing
  // the vector of entries would leave those pointers dangling.
  const TCompareRows rows = CompareRows(comparison);
  TTableBuilder<TCompareLine> builder(results::TDocumentKind::Comparison, CompareColumns(comparison));
  for (const results::TComparedRowFields& row : rows.entries) builder.AddRow({&row, nullptr}, results::ObjectJson(row));
  builder.AddRow({nullptr, &rows.mean}, results::ObjectJson(rows.mean));
  TResultTable& table = builder.Table();

  results::TComparisonContext context{{}, comparison.notes};
  for (std::size_t f = 0; f < comparison.files.size(); ++f) {
    const stats::TResultFile& file = comparison.files[f];
    context.comparedFiles.push_back({file.label, file.version, file.machine, KindName(file.kind),
                                     ComparedFigureName(comparison.figures[f]),
                                     file.reference.empty() ? std::nullopt : std::optional(file.reference),
                                     file.entries.size()});
  }
  results::AddToContext(table.context, context);
  table.summary.push_back("figures: median nanoseconds per call (repeated runs) or the total score (single runs), "
                          "lower is faster; ratio: the figure over the first file's, below 1 is faster");
  for (std::size_t f = 1; f < comparison.files.size(); ++f) table.summary.push_back(ComparedFigureText(comparison, f));
  for (std::size_t f = 0; f < comparison.files.size(); ++f)
    table.summary.push_back(comparison.files[f].label + ": version " + comparison.files[f].version + ", " +
                            comparison.files[f].machine);
  // The notes already went into the JSON context above; here they also reach the summary and
  // standard error. They do not affect the exit code.
  for (const std::string& note : comparison.notes) {
    table.summary.push_back("note: " + note);
    std::cerr << PROGRAM_NAME << ": note: " << note << '\n';
  }
  // Must run before the results are delivered, since it adds its lines and context to the table.
  // Without --fail-above it is skipped entirely.
  const bool regressed = options.failAbove && NoteRegressions(comparison, *options.failAbove, table);
  DeliverResults(table, options.output);
  // A failed gate is a result, not an error: the full table has been delivered by now, and only
  // the exit code differs.
  return regressed ? EXIT_VALIDATION_FAILED : EXIT_ALL_PASSED;
}

}  // namespace

void AddCompareCommand(CLI::App& app, TCliContext& context) {
  // Shared, because parsing writes into the options after this function has returned and the
  // action reads them later still; the callback and the action each hold a share.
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
  // Parsing only stores the action, and the comparison runs when the caller invokes it. The
  // context is captured by reference and must outlive the parse.
  command->callback([&context, options] { context.action = [options] { return RunCompare(*options); }; });
}

}  // namespace quarvel::cli
